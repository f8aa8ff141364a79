// Developer look at the board until the game-scene controller exists: lays out a stage from its map and
// fires one volley. Same arguments as brickvolley-headless, e.g. --frames 400 --shot 399:board.png.
// BV_BOARD_STAGE picks the stage (12 by default); BV_BOARD_STAGE=showcase lays out every brick kind;
// BV_BOARD_FX=1 sets off every board effect at frame 150; BV_BOARD_IMPACT=1 fires impact balls.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board_components.hpp"
#include "board/board_effect.hpp"
#include "board/board_effect_pools.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/data_manager.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/front/front.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "foundation/components.hpp"

namespace {

// One object plays both the game manager and the heads-up display for the world, which is why
// Connect receives it twice. Ball return, the all-balls-ready message and the routine host do
// something; the other callbacks are accepted and dropped.
struct DemoController : GameManagerPort, GameHudPort {
    KLWorld* world = nullptr;
    engine::GameObject* host = nullptr;
    // Latched by the ticker, so the demo fires a single volley however often the world becomes
    // ready again.
    bool fired = false;
    void SendMessage(const IMessage& m) override {
        // Once all balls are back, the next launch point moves to where they returned.
        DispatchMessage(m, [this](const AllBallReadyKLWorldMessage&) { BallFirePoint = BallReturnPoint; });
    }
    // The world reports a returned ball through this port and gets it back as a message; without
    // this relay it would not receive the return message.
    void OnBallReturn(ObjectBall* b) override { world->SendMessage(ReturnBallGameManagerMessage(b)); }
    void DoScoreDirector(int, engine::Vec3) override {}
    void OnGameOver(bool) override {}
    void DoCameraShake(float, float) override {}
    void DoItemIronBlockDirector(bool) override {}
    void OnBeginGetCollectCoin(int) override {}
    void OnEndGetCollectCoin(int) override {}
    void OnBeginGetMana(int) override {}
    void OnEndGetMana(int) override {}
    void UpdateScore(int) override {}
    void DoGameSpeedAutoUp(bool) override {}
    void OnReturnBallFirstTouch() override {}
    void OnReturnBallCommon() override {}
    engine::GameObject* RoutineHost() override { return host; }
};

// Members are destroyed in reverse order: the effects and the ball pool first, then the world, and
// after it the content, scene and controller it was connected to.
struct Demo {
    DemoController controller;
    BoardScene scene;
    DataManagerBoardContent content;
    KLWorld world;
    std::unique_ptr<engine::ObjectPool> balls;
    BoardEffectPools effects;
};
std::unique_ptr<Demo> gDemo;

// BV_BOARD_FX=1: every board effect goes off once over the lower board at a fixed frame, for a look.
bool gShowEffects = false;
constexpr uint64_t kEffectsFrame = 150;

// Names and positions are paired by index, and the loop runs over the names, so a new pool needs a
// position at the same place in the second list.
void SpawnEveryEffect(Demo& d) {
    const float y0 = d.scene.BricksStartPoint.y;
    const char* pools[] = {"BlockBombCirclePool", "BlockBombVertPool",     "BlockBombHorzPool",
                           "BlockBombPlusPool",   "BlockBombXPool",        "ItemLaserVertPool",
                           "ItemLaserHorzPool",   "ItemLaserPlusPool",     "ItemLaserCirclePool",
                           "ItemLaserXPool",      "EffCollectItemShowPool"};
    const engine::Vec2 at[] = {{-2.56f, 1},   {-1.28f, 1},    {0, 0.6f},     {1.28f, 1},
                               {2.56f, 1.1f}, {-2.56f, 3.4f}, {0, 3.6f},     {1.92f, 3.4f},
                               {-1.6f, 2.2f}, {2.6f, 2.3f},   {-0.64f, 2.6f}};
    for (size_t i = 0; i < std::size(pools); ++i)
        BoardEffect::Spawn(d.scene, pools[i], {at[i], 0});
    // Placed relative to the board's start point, unlike the fixed positions above: 8 * 0.64 puts
    // it 5.12 units to the right, at the start point's height.
    BoardEffect::Spawn(d.scene, "ItemThunderPool", {d.scene.BricksStartPoint.x + 8 * 0.64f, y0, 0});
}

// Drives the whole demo from the engine's update. It uses gDemo unchecked, which holds because
// boot creates the demo before adding this component.
class DemoTicker : public engine::Component {
public:
    void update() override {
        Demo& d = *gDemo;
        d.world.Update(engine::Time::deltaTime());
        // Compared for equality, so the effects go off in that one frame and a run shorter than
        // this never shows them.
        if (gShowEffects && engine::Time::frameCount() == kEffectsFrame) SpawnEveryEffect(d);
        // Tested after the world's update, so a board that becomes ready in this frame fires in
        // the same frame.
        if (!d.controller.fired && d.world.TheState == KLWorld::State::AllBallReady) {
            d.controller.fired = true;
            // Normalized, this is about (0.39, 0.92): up and to the right, some 23 degrees off
            // vertical.
            d.world.SendMessage(ShootingDirGameManagerMessage(engine::Vec2{0.42f, 1}.normalized()));
        }
    }
};

engine::GameObject* sprite(const char* name, const char* art, engine::Vec3 at, engine::Vec2 size,
                           const char* layer, int order, engine::GameObject* parent = nullptr) {
    auto* o = engine::GameObject::create(name, parent);
    o->transform().setPosition(at);
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->sprite = art;
    r->size = size;
    r->sortingLayer = layer;
    r->orderInLayer = order;
    return o;
}

// The position is the centre of the box, so a wall's inner edge lies half its thickness nearer to
// the board. The layer tells a bouncing bound from the one that returns balls.
engine::GameObject* wall(float x, float y, float w, float h, int layer) {
    auto* o = engine::GameObject::create("Bound");
    o->setLayer(layer);
    o->transform().setPosition({x, y, 0});
    o->addComponent<engine::BoxCollider2D>()->size = {w, h};
    return o;
}

// Every brick kind, the coloured ones in all five shades (health 5 down to 1).
StageMapData showcaseMap() {
    StageMapData map;
    map.StageID = std::string("showcase");
    // Thirteen rows, so valid y runs from 0 to 12; the table below fills 12 down to 8 and the
    // single bricks sit in row 5.
    map.TheBlockDatas.emplace(Constant::GameGridXCount, 13);
    // The cell's place is written twice, inside the block and as its position in the grid, and the
    // two must agree.
    auto put = [&](int x, int y, const char* id, int hp) {
        StageMapBlockData b;
        b.DataID = std::string(id);
        b.HorzIndex = x;
        b.VertIndex = y;
        b.HealthPoint = hp;
        map.TheBlockDatas->at(x, y) = b;
    };
    const char* rows[][11] = {
        {"BLK001", "BLK001", "BLK001", "BLK001", "BLK001", "BLK010", "BLK010", "BLK010", "BLK010", "BLK010",
         "BLK013"},
        {"BLK011", "BLK011", "BLK011", "BLK011", "BLK011", "BLK012", "BLK012", "BLK012", "BLK012", "BLK012",
         "BLK020"},
        {"BLK014", "BLK015", "BLK016", "BLK017", "BLK018", "BLK019", "BLK044", "BLK045", "BLK021", "BLK025",
         "BLK026"},
        {"BLK029", "BLK030", "BLK031", "BLK032", "BLK033", "BLK034", "BLK035", "BLK037", "BLK048", "BLK049",
         nullptr},
        {"BLK038", "BLK039", "BLK040", "BLK041", "BLK042", nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
    };
    // Table row 0 goes to y 12 and row 4 to y 8; null entries leave the cell empty. Health repeats
    // every five columns: x 0 gives 5, x 4 gives 1, x 5 gives 5 again.
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 11; ++x)
            if (rows[r][x]) put(x, 12 - r, rows[r][x], 5 - x % 5);
    // These are placed by hand with empty columns between some of them, their health falling from
    // 5 to 1.
    put(0, 5, "BLK004", 5);
    put(2, 5, "BLK005", 4);
    put(5, 5, "BLK002", 3);
    put(7, 5, "BLK003", 2);
    put(8, 5, "BLK002", 1);
    return map;
}

// Component types are registered and physics and rendering installed before any object is made.
// The scene is then filled in, the world connected and created, and only at the end is a stage
// laid out.
void boot(engine::Engine&) {
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    registerFoundationComponents();
    RegisterBoardComponents();
    engine::physics::install();
    engine::render::install();
    gDemo = std::make_unique<Demo>();
    Demo& d = *gDemo;

    auto* cam = engine::GameObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    auto* c = cam->addComponent<engine::Camera>();
    c->size = Constant::ReferenceCameraSize;
    c->backgroundColor = engine::Color::fromHex(Constant::SkinNight_GameBG);

    // Both the panel and the walls follow from these two heights: the panel is 9.22 tall and
    // centred at 0.49.
    const float top = 5.1f, bottom = -4.12f;
    sprite("Panel", "board/panel", {0, (top + bottom) / 2, 0}, {7.04f, top - bottom}, "Background", 0);
    // The inner edges meet the panel: 4.02 less half the thickness is 3.52, half of the panel's
    // 7.04 width. The top and bottom walls are shifted by 0.5 for the same reason.
    wall(-4.02f, 0, 1, 20, Constant::LayerSideUpBound);
    wall(4.02f, 0, 1, 20, Constant::LayerSideUpBound);
    wall(0, top + 0.5f, 10, 1, Constant::LayerSideUpBound);
    wall(0, bottom - 0.5f, 10, 1, Constant::LayerReturnBound);

    auto* ticker = engine::GameObject::create("Board")->addComponent<DemoTicker>();
    d.controller.host = ticker->gameObject();
    d.controller.world = &d.world;
    auto* dm = DataManager::Instance();
    // If the data has no such ball, the controller keeps its default ball data.
    if (auto it = dm->RawBallDataCollection.DataDict.find("BAL001");
        it != dm->RawBallDataCollection.DataDict.end())
        d.controller.SelectedBallData = *it->second;
    // All three points start out equal, 0.15 above the bottom bound; later the fire point follows
    // the return point.
    d.controller.BallStartPoint = d.controller.BallFirePoint = d.controller.BallReturnPoint = {0, -3.97f};
    d.controller.BallCount = 40;

    auto* ballsRoot = engine::GameObject::create("Balls");
    // The factory captures nothing, so the pool can call it at any time. The renderer sits on a
    // child object, so the ball has to be given it explicitly.
    d.balls = std::make_unique<engine::ObjectPool>(
        [](engine::GameObject* parent) {
            auto* o = engine::GameObject::create("Ball", parent);
            auto* b = o->addComponent<ObjectBall>();
            auto* s = sprite("Sprite", "ball/basic", {}, {0.24f, 0.24f}, "Game", 20, o);
            b->TheRenderer = s->getComponent<engine::SpriteRenderer>();
            return o;
        },
        ballsRoot, 40);
    // A plain pointer: the pool stays owned by the demo.
    d.scene.ObjectBallPool = d.balls.get();
    d.scene.BallsParent = ballsRoot;
    d.scene.BricksTransform = engine::GameObject::create("Bricks");
    d.scene.FirstBallIndicTrans =
        sprite("Launch", "board/marker", {d.controller.BallStartPoint, 0}, {0.3f, 0.3f}, "Game", 19);
    // Every effect the board asks for, from its template (as the main scene's registry makes them).
    d.effects.Setup(d.scene, engine::GameObject::create("Effects"));
    // The scene's pools and parents are filled in above, before the world is given them; Create
    // and the stage set-up follow in that order.
    d.world.Connect(&d.controller, &d.controller, &d.scene, &d.content);
    d.world.Create();

    const char* fx = std::getenv("BV_BOARD_FX");
    // Only the exact text 1 switches this on; other values, or none, leave it off.
    gShowEffects = fx && std::string(fx) == "1";
    const char* impact = std::getenv("BV_BOARD_IMPACT");
    d.controller.ImpactBallState = impact && std::string(impact) == "1";
    const char* stage = std::getenv("BV_BOARD_STAGE");
    if (stage && std::string(stage) == "showcase") {
        // The showcase is built in memory, so it reads no map file and runs with default stage
        // data.
        d.world.InitWithNormalStage(showcaseMap(), StageData{}, 0);
        return;
    }
    // Text that is not a number becomes 0 here and so asks for stage0000.
    int number = stage ? std::atoi(stage) : 12;
    // Pads to four digits: 7 gives stage0007, 12 gives stage0012 and 1234 stays as it is.
    std::string name = engine::cat("MapData/stage", number < 1000 ? "0" : "", number < 100 ? "0" : "",
                                   number < 10 ? "0" : "", number);
    std::ifstream in(assetPath(name), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto map = codec::decodeLz4<StageMapData>(bytes);
    // A failed decode and a decode without a value both end here; the run goes on with the board
    // set up but no stage on it.
    if (!map.ok() || !map.value) {
        engine::logError("demo map unreadable: ", name, " ", map.error);
        return;
    }
    d.world.InitWithNormalStage(*map.value, StageData{}, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int rc = engine::front::runHeadless(argc, argv, boot);
    // Released here, after the run and before main returns, instead of during the destruction of
    // globals, whose order across source files is not fixed.
    gDemo.reset();
    return rc;
}
