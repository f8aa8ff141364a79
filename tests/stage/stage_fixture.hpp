/*
 * Builds a playable stage in the constructor and steps it frame by frame, so a test can drive the
 * controller directly and then read what it did. Engine and data services come first, then walls,
 * pool, display and controller, and one frame starts the controller before the test body runs. A
 * typical test calls start() to load a map and wait for the first aim, shoot() to fire, until() to
 * step, and then reads the counters, the queued reports or the world. Requests from play come back
 * through the Open... overrides, which count or store them instead of showing screens.
 */
#pragma once
// Play on its own: the real tables and player state in a temporary data folder, a board with walls
// and a ball pool, the controller and a display with the widgets the rules read, and links that
// record what play hands to the layers above it.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../board/stepped_board.hpp"
#include "game_fixture.hpp"
#include "app/application_manager.hpp"
#include "board/board_components.hpp"
#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "foundation/components.hpp"
#include "foundation/selector.hpp"
#include "foundation/upward.hpp"
#include "services/web_api/network_helper.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"
#include "game/game_services.hpp"
#include "stage/stage_components.hpp"
#include "stage/stage_links.hpp"

namespace stagetest {

namespace fs = std::filesystem;

using boardtest::Cell;

// A screen made from its real template, or null when the template or the component is missing.
template <class T>
T* fromTemplate(const char* name) {
    engine::GameObject* o = engine::content::Library::shared().instantiate(name);
    return o ? o->getComponent<T>() : nullptr;
}

// Play's links to the screens above it, recording what play opens; installed while the fixture lives.
class Play : public boardtest::SteppedBoard, public StageLinks {
public:
    bool OpenSuccess(int rank, int stars) override {
        successes.emplace_back(rank, stars);
        return true;
    }
    bool OpenFailure() override {
        ++failures;
        return true;
    }
    // The answer goes back inside the call, so OnLastChance has already run when this returns. The
    // flag is not cleared, so later offers get the same answer until the test changes it.
    bool OpenLastChance() override {
        ++lastChanceOffers;
        gm->OnLastChance(acceptLastChance);
        return true;
    }
    // The count rises before the callback, so onPause already sees this pause included. An empty
    // std::function throws when called, hence the check.
    bool OpenPause() override {
        ++pauses;
        if (onPause) onPause();
        return true;
    }
    void OpenShopGold() override { ++goldShops; }
    void ShowNotifyLocKey(const std::string& k) override { toasts.push_back(k); }
    std::function<void()> onPause;

    // A real calendar day (2026-12-27): daily flags stored as "never" must not read as today.
    static constexpr int64_t kWallStart = 639339264000000000;
    fs::path root;
    std::unique_ptr<engine::KeyValueStore> settings;
    // Owned here while the controller's Scene holds only the raw pointer, so the pool has to
    // outlive any frame that plays.
    std::unique_ptr<engine::ObjectPool> balls;
    GameManager* gm = nullptr;
    UIGameMainPanel* hud = nullptr;
    UIGameItemPurchasePanel* shop = nullptr;
    engine::GameObject* camera = nullptr;
    // The level reports queued for the web API, as the bodies that will be sent.
    std::vector<nlohmann::json> reports() const {
        // Returns parsed copies in queue order. No queue gives an empty list; null entries and
        // requests to other URLs are skipped, and a level report with no body still counts, as an
        // empty object. A malformed body makes parse throw.
        std::vector<nlohmann::json> out;
        const auto& queue = UserData::Instance()->LocalOnlyRecordsForTests().TheWebAPIRequestQueue;
        if (!queue || !queue->TheQueue) return out;
        for (const auto& item : *queue->TheQueue)
            if (item && item->URL && *item->URL == NetworkHelper::API_LevelSet)
                out.push_back(nlohmann::json::parse(item->BodyJsonString ? *item->BodyJsonString : "{}"));
        return out;
    }
    std::vector<std::pair<int, int>> successes;
    int failures = 0, lastChanceOffers = 0, pauses = 0, goldShops = 0;
    std::vector<std::string> toasts;
    // What the next last-chance offer answers; none: declined.
    bool acceptLastChance = false;

    Play() {
        // mkdtemp replaces the trailing X's in place, so it needs a writable string. Each fixture
        // gets its own folder, and no saved data carries over from another test.
        std::string tmpl = (fs::temp_directory_path() / "bv_stage_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        // The data and cache variables already point below root here, so whatever resolves them
        // from now on stays inside the temporary folder.
        clock = GameFixture::ResetEngine(kWallStart);
        engine::registerEngineComponents();
        registerFoundationComponents();
        RegisterBoardComponents();
        RegisterStageComponents();
        Selector::SetStateForTesting(11);
        settings = std::make_unique<engine::KeyValueStore>(root / "settings.json");
        // Device() borrows the store; the fixture keeps ownership.
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
        CreateGame();
        Game::Current()->MakeServices();
        GameFixture::HoldApplicationObject();  // play on its own
        StageLinks::ResetForTests();
        Upward<StageLinks>::Install(this);

        camera = engine::GameObject::create("Main Camera");
        camera->transform().setPosition({0, 0, -10});
        // The walls are one unit thick, so their inner faces lie half a unit in from these
        // centres: 4.02 - 0.5 = 3.52 at the sides, 5.6 - 0.5 = 5.1 at the ceiling, -4.62 + 0.5 =
        // -4.12 at the floor. The volley stress test repeats the side and ceiling faces as
        // constants, so move both together.
        wall(-4.02f, 0, 1, 20, Constant::LayerSideUpBound);
        wall(4.02f, 0, 1, 20, Constant::LayerSideUpBound);
        wall(0, 5.6f, 10, 1, Constant::LayerSideUpBound);
        wall(0, -4.62f, 10, 1, Constant::LayerReturnBound);
        auto* ballsRoot = engine::GameObject::create("Balls");
        balls = std::make_unique<engine::ObjectPool>(
            [](engine::GameObject* parent) {
                auto* o = engine::GameObject::create("Ball", parent);
                o->addComponent<ObjectBall>();
                return o;
            },
            ballsRoot);

        makeHud();
        auto* host = engine::GameObject::create("GameManager");
        // Kept inactive until every field below is assigned, so the controller does not come alive
        // with a half-filled scene. The display and the pool must already exist, since their
        // pointers are copied in here.
        host->setActive(false);
        gm = host->addComponent<GameManager>();
        gm->Scene.ObjectBallPool = balls.get();
        gm->Scene.BallsParent = ballsRoot;
        gm->Scene.BricksTransform = engine::GameObject::create("Bricks");
        gm->TheHud = hud;
        gm->TheCamera = camera;
        gm->BallStartPoint = {0, -3.98f};
        host->setActive(true);
        frame();  // the controller starts: it hands the board its scene
    }

    ~Play() {
        // Runs while the folder, the settings store and the ball pool still exist: members are
        // destroyed only after the destructor's body ends.
        ResetGame();
        std::error_code ec;
        // The error_code form reports failure without throwing, since an exception leaving a
        // destructor would end the test program.
        fs::remove_all(root, ec);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }

    template <class T>
    T* widget(const char* name, engine::GameObject* parent) {
        return engine::GameObject::create(name, parent)->addComponent<T>();
    }

    void makeHud() {
        auto* panel = engine::GameObject::create("UIGameMainPanel");
        // Same pattern as the controller: the panel is activated last, once its widgets and the
        // shop are wired. The shop itself stays inactive.
        panel->setActive(false);
        hud = panel->addComponent<UIGameMainPanel>();
        // Slots share their object names, so tell them apart by array index, not by name.
        for (int i = 0; i < 4; ++i) {
            hud->TheUIGameMainItemUseItemAssets[i].UseBtn = widget<engine::ui::Button>("Item", panel);
            hud->TheUIGameMainItemUseItemAssets[i].QuantityText = widget<engine::ui::Text>("Qty", panel);
        }
        hud->FirstChanceBtn = widget<engine::ui::Button>("FirstChance", panel);
        hud->ImpactBallBtn = widget<engine::ui::Button>("Impact", panel);
        hud->UndoTurnBtn = widget<engine::ui::Button>("Undo", panel);
        hud->GatherBtn = widget<engine::ui::Button>("Gather", panel);
        hud->UIGatherCanvasGroup = widget<engine::ui::CanvasGroup>("Gather group", panel);
        hud->UIShootingCanvasGroup = widget<engine::ui::CanvasGroup>("Shooting group", panel);
        hud->ManaChargingFillImg = widget<engine::ui::Image>("Mana", panel);
        hud->ScoreText = widget<engine::ui::Text>("Score", panel);
        hud->GoldText = widget<engine::ui::Text>("Gold", panel);
        auto* shopObj = engine::GameObject::create("ItemShop");
        shopObj->setActive(false);
        shop = shopObj->addComponent<UIGameItemPurchasePanel>();
        for (int i = 0; i < 4; ++i) {
            shop->TheUIGameItemPurchaseItemAssets[i].BuyBtn = widget<engine::ui::Button>("Buy", shopObj);
            shop->TheUIGameItemPurchaseItemAssets[i].QuantityText = widget<engine::ui::Text>("Qty", shopObj);
            shop->TheUIGameItemPurchaseItemAssets[i].PriceText = widget<engine::ui::Text>("Price", shopObj);
        }
        hud->TheUIGameItemPurchasePanel = shop;
        panel->setActive(true);
    }

    // A stage's opening takes longer than a bare board's.
    template <class P>
    bool until(P pred, int max = 6000) {
        // The qualified name reaches the base version, which this one hides; without it the call
        // would recurse into itself.
        return SteppedBoard::until(pred, max);
    }
    KLWorld& world() { return *gm->TheWorld; }
    KLWorld::State state() { return world().TheState; }
    bool ready() {
        return until([&] { return state() == KLWorld::State::AllBallReady; });
    }

    // Starts stage `index` of the real table on a hand-made map and waits for the first aim.
    bool start(int index, const std::vector<Cell>& cells) {
        // The index counts from zero and the stage ID from one: index 4 gives "stage5".
        StageMapData map = boardtest::MapOfCells(cells);
        map.StageID = engine::cat("stage", index + 1);
        // The play record and the selected ball are set before the map starts. The result is false
        // if the first aim is not reached within the step limit.
        if (UserData* u = UserData::Instance()) u->InitPlayRecordInfo();
        gm->ChangeSelectBall("BAL001");
        gm->StartWithMap(map, index, nullptr);
        return ready();
    }
    // Only the direction matters: {0, 2} fires like {0, 1}. A zero vector has no direction, so
    // don't pass one.
    void shoot(engine::Vec2 dir) { gm->OnFireShooting(dir.normalized()); }

    // A reference into the player's stored record, so assigning to it sets the balance. It takes
    // the first currency entry, which must exist.
    int64_t& gold() {
        return (*UserData::Instance()->InventoryListForTests(UnifiedInventoryItemType::Currency)[0]).Quantity;
    }
    // Also writable in place; the first entry with this ID wins. An unknown ID yields a shared
    // static zero, so assign only to items the player's list holds.
    int64_t& item(std::string_view id) {
        for (auto& e : UserData::Instance()->InventoryListForTests(UnifiedInventoryItemType::GameItem))
            if (e && e->ID && *e->ID == id) return e->Quantity;
        static int64_t none = 0;
        return none;
    }
    int liveBricks() {
        int n = 0;
        // Bricks already breaking may still be listed, so they are left out. Items are not
        // filtered: any in this list count too.
        for (auto& b : world().AllBricks)
            if (b && !b->IsDestroying) ++n;
        return n;
    }
};

}  // namespace stagetest
