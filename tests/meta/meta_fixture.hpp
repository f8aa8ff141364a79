#pragma once
// The menu screens on their own: the real tables and a fresh player in a temporary data folder, the
// real templates of the screens under a registry that holds them and their pools, a manual clock.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_components.hpp"
#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/ads_stand_in.hpp"
#include "engine/platform/main_thread_queue.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/ui.hpp"
#include "foundation/components.hpp"
#include "foundation/popup.hpp"
#include "foundation/ui_components.hpp"
#include "app/player_sandbox.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/meta_connections.hpp"
#include "foundation/upward.hpp"
#include "game/connections.hpp"
#include "game/game_services.hpp"
#include "meta/meta_scene_instances.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/stage_links.hpp"
#include "offline_settings.hpp"
#include "stage/stage_scene_instances.hpp"

namespace metatest {

namespace fs = std::filesystem;

// The game's scene-flow side, with a test's stand-ins for a stage start and a fly-out.
struct MenuSceneFlow : GameSceneFlow {
    // While empty, StartStage falls through to the base class; once set, it replaces the base call
    // altogether. The reward function below works the same way.
    std::function<void(int)> startStage;
    std::function<void(const UserRewardInfo&)> reward;
    void StartStage(int stageIndex) override {
        if (startStage)
            startStage(stageIndex);
        else
            GameSceneFlow::StartStage(stageIndex);
    }
    void DirectorUserRewardInfo(const UserRewardInfo& info) override {
        if (reward)
            reward(info);
        else
            GameSceneFlow::DirectorUserRewardInfo(info);
    }
};

// Counts the fly-outs' icons instead of flying them.
struct CountingIcons : RewardIconLauncher {
    // Launch calls this without a check, and an empty std::function throws std::bad_function_call,
    // so the Menu constructor sets it before installing the launcher.
    std::function<void(const UserRewardInfo&, std::function<void()>)> onLaunch;
    void Launch(const UserRewardInfo& info, std::function<void()> onArrive) override { onLaunch(info, std::move(onArrive)); }
};

// The upward links, the frame hook and the log sink hold this object's address or that of its
// members, so a Menu has to stay where it was built.
class Menu {
public:
    PlayerSandbox sandbox;  // first made, last gone: the data folder outlives the rest
    MenuSceneFlow sceneFlow;
    CountingIcons countingIcons;
    GameStageLinks play;
    static constexpr float kDt = 1.0f / 70.0f;
    // Member initializers run in declaration order, so this and settings have to stay below
    // sandbox. The settings pointer is borrowed from the sandbox, not owned.
    fs::path root = sandbox.root();
    engine::ManualClock* clock = nullptr;
    engine::KeyValueStore* settings = sandbox.settings.get();
    SceneInstanceManager* reg = nullptr;
    MetaSceneInstances* meta = nullptr;    // the registry's part of the meta screens
    StageSceneInstances* stage = nullptr;  // and of play
    // Stays null when the template gives no object or the object has no panel.
    UIMainMenuPanel* menu = nullptr;
    // Every reward icon launched, with the frame it left on.
    struct Launch {
        UserRewardInfo info;
        uint64_t frame;
        std::function<void()> onArrive;
    };
    // The onArrive callbacks are stored uncalled: a launched icon counts as landed when the test
    // calls its callback.
    std::vector<Launch> launches;
    std::vector<std::string> errors;
    // Declared before sdk, which is built on it, so that it is destroyed after it.
    engine::MainThreadQueue queue;
    std::unique_ptr<engine::AdsStandIn> sdk;

    explicit Menu(int toastPool = 3) {
        clock = PlayerSandbox::ResetEngine();
        offline::install();  // the shop asks the promotion server for its bonus
        // The text is copied into a string, because a string_view does not own what it shows.
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Error) errors.emplace_back(m);
        });
        sdk = std::make_unique<engine::AdsStandIn>(queue);
        // Stepping before draining lets a result the step posts be handled in the same frame.
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [this] {
            sdk->step(engine::Time::unscaledDeltaTime());
            queue.drain();
        });
        engine::registerEngineComponents();
        engine::registerRenderComponents();
        registerFoundationComponents();
        RegisterFoundationUiComponents();
        registerAppComponents();
        RegisterMetaComponents();
        StageSceneInstances::AddToRegistries();  // the display the meta screens hide and show
        Upward<SceneFlowServices>::Install(&sceneFlow);
        Upward<StageLinks>::Install(&play);
        ConnectMetaScreens();
        sandbox.ConnectDevice();
        CreateGame();
        // sdk is dereferenced here, so it has to exist before the ads are made.
        Game::Current()->MakeAds(*sdk, queue);
        Game::Current()->MakeServices();
        Game::Current()->MakeSceneFlow();
        // Set by hand, because the fixture puts the menu up without a scene change.
        SceneStateManager::Instance()->TheState = SceneState::Main;
        countingIcons.onLaunch = [this](const UserRewardInfo& info, std::function<void()> onArrive) {
            launches.push_back({info, engine::Engine::get().frame(), std::move(onArrive)});
        };
        Upward<RewardIconLauncher>::Install(&countingIcons);

        auto* canvas = engine::GameObject::create("Canvas");
        canvas->addComponent<engine::ui::Canvas>();
        auto* regObject = engine::GameObject::create("Registry");
        // The object stays inactive while its component receives templates, roots and prewarm
        // counts, so that the activation at the end finds them all in place.
        regObject->setActive(false);
        reg = regObject->addComponent<SceneInstanceManager>();
        meta = MetaSceneInstances::Instance();
        stage = StageSceneInstances::Instance();
        auto* toasts = engine::ui::createUi("Toasts", canvas)->gameObject();
        reg->UICommonNotificationPool.templateName = "meta/toast";
        reg->UICommonNotificationPool.root = toasts;
        reg->UICommonNotificationPool.prewarm = toastPool;
        reg->UICommonNotificationRoot = engine::ui::rectOf(toasts);
        auto* icons = engine::GameObject::create("UserRewardRoot");
        reg->UserRewardPool.templateName = "effect/user_reward_item";
        reg->UserRewardPool.root = icons;
        reg->UserRewardPool.prewarm = 2;
        reg->UserRewardRoot = icons;
        auto& library = engine::content::Library::shared();
        auto* menuObject = library.instantiate("meta/main_menu", canvas);
        menu = menuObject ? menuObject->getComponent<UIMainMenuPanel>() : nullptr;
        meta->TheUIMainMenuPanel = menu;
        regObject->setActive(true);
    }

    // The game goes first because its ads were made on *sdk. The log sink is dropped too, as it
    // captures this object and writes into its errors list.
    ~Menu() {
        ResetGame();
        sdk.reset();
        engine::setLogSink(nullptr);
    }

    // The clock moves first, so the frame runs at the new time.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock->advance(kDt);
            engine::Engine::get().runFrame();
        }
    }
    // Rounds down and adds one frame: 0.25 s is 17.5 steps, so 18 frames run and about 0.257 s
    // pass.
    void seconds(float s) { frame(int(s / kDt) + 1); }

    UserData* player() { return UserData::Instance(); }
    PackedServiceData& service() { return *player()->RecordsForTests().ThePackedServiceData; }
    // Answers the first match, skipping null entries; an item the player does not hold counts as
    // 0.
    int64_t itemQuantity(const std::string& id) {
        for (auto& item : player()->InventoryListForTests(UnifiedInventoryItemType::GameItem))
            if (item && item->ID == id) return item->Quantity;
        return 0;
    }
    // The player holds stage records for the first `count` stages, each cleared with `rank` stars.
    void clearStages(int count, int rank) {
        auto& infos = player()->RecordsForTests().ThePackedUserStageInfo;
        const auto& stages = DataManager::Instance()->RawStageDataCollection.DataArray;
        // Replaces the earlier records instead of adding to them: clearStages(3, 2) leaves exactly
        // the indices 0, 1 and 2. An index past the stage table still gets a record, but no stage
        // ID.
        infos.emplace();
        for (int i = 0; i < count; ++i) {
            PackedUserStageInfo rec;
            rec.SetStageIndex(i);
            if (stages && i < int(stages->size()) && (*stages)[size_t(i)]) rec.SetStageID((*stages)[size_t(i)]->ID);
            rec.SetClearCount(1);
            rec.SetClearRank(rank);
            infos->emplace_back(std::move(rec));
        }
        // Has to follow the loop, since the list the dictionary is made from has just been
        // replaced.
        player()->RecordsForTests().UpdateUserStageInfoDict();
    }
};

}  // namespace metatest
