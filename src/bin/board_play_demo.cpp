// Developer look at aiming and the board's actions: lays out a stage from the designer data and aims and
// fires by the --input script (down, move, up in layout pixels). Same arguments as brickvolley-headless,
// e.g. --frames 400 --input aim.txt --shot 150:aim.png.
#include <fstream>
#include <iterator>
#include <memory>

#include "board/ball_drag_controller.hpp"
#include "board/board_components.hpp"
#include "board/board_effect_pools.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "board/world_dump.hpp"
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

// Acts as both ports of the world, and also re-arms the aim after each volley, so unlike a
// one-shot demo this one can be fired again and again by the input script.
struct DemoController : GameManagerPort, GameHudPort {
    KLWorld* world = nullptr;
    engine::GameObject* host = nullptr;
    // Not owned; null until boot has found or made the aim object.
    BallDragController* aim = nullptr;
    void SendMessage(const IMessage& m) override {
        DispatchMessage(m, [this](const AllBallReadyKLWorldMessage&) {
            // The launch point moves before the aim is initialised again, so the aim can start
            // from the new position. The null check covers a message that arrives before boot has
            // set the aim.
            BallFirePoint = BallReturnPoint;
            if (aim) aim->Init();
        });
    }
    // Hands the returned ball straight back to the world as a message, which is how the world gets
    // to hear of it.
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

// Destroyed from the bottom up, so the world goes before the content, scene and controller it
// points to.
struct Demo {
    DemoController controller;
    BoardScene scene;
    DataManagerBoardContent content;
    KLWorld world;
    std::unique_ptr<engine::ObjectPool> balls;
    BoardEffectPools effects;
};
std::unique_ptr<Demo> gDemo;

class DemoTicker : public engine::Component {
public:
    // The world advances first, then this frame's presses and releases are passed on in the order
    // they came. A release leads through the aim's fire action to a shooting message for the
    // world. The aim is used unchecked because boot always sets it.
    void update() override {
        Demo& d = *gDemo;
        d.world.Update(engine::Time::deltaTime());
        // The play area: presses and releases go to the aim.
        for (const auto& e : engine::Engine::get().input().pointerEvents()) {
            // Only presses and releases are forwarded, with the pointer's id on a press; moves are
            // not passed on from here.
            if (e.kind == engine::PointerEvent::Kind::Down) d.controller.aim->OnPointerDown(e.position, e.id);
            if (e.kind == engine::PointerEvent::Kind::Up) d.controller.aim->OnPointerUp();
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

// Centred on the given point: a wall at x 4.02 that is 1 wide has its inner edge at 3.52, the
// panel's edge.
engine::GameObject* wall(float x, float y, float w, float h, int layer) {
    auto* o = engine::GameObject::create("Bound");
    o->setLayer(layer);
    o->transform().setPosition({x, y, 0});
    o->addComponent<engine::BoxCollider2D>()->size = {w, h};
    return o;
}

// Builds the board in dependency order: registrations and systems, then camera, bounds, balls and
// aim, then the world, and last the stage, which needs all of them in place.
void boot(engine::Engine&) {
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    registerFoundationComponents();
    RegisterBoardComponents();
    engine::physics::install();
    engine::render::install();
    // Made before the ticker below, whose update reads it without a check.
    gDemo = std::make_unique<Demo>();
    Demo& d = *gDemo;

    auto* cam = engine::GameObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    auto* c = cam->addComponent<engine::Camera>();
    c->size = Constant::ReferenceCameraSize;
    c->backgroundColor = engine::Color::fromHex(Constant::SkinNight_GameBG);

    // The bounds are derived from these: the top wall is centred at 5.6 and the bottom one at
    // -4.62, so their inner edges fall exactly on 5.1 and -4.12.
    const float top = 5.1f, bottom = -4.12f;
    sprite("Panel", "board/panel", {0, (top + bottom) / 2, 0}, {7.04f, top - bottom}, "Background", 0);
    wall(-4.02f, 0, 1, 20, Constant::LayerSideUpBound);
    wall(4.02f, 0, 1, 20, Constant::LayerSideUpBound);
    wall(0, top + 0.5f, 10, 1, Constant::LayerSideUpBound);
    wall(0, bottom - 0.5f, 10, 1, Constant::LayerReturnBound);

    auto* ticker = engine::GameObject::create("Board")->addComponent<DemoTicker>();
    d.controller.host = ticker->gameObject();
    d.controller.world = &d.world;
    auto* dm = DataManager::Instance();
    // A missing entry leaves the controller's default ball data in use.
    if (auto it = dm->RawBallDataCollection.DataDict.find("BAL001");
        it != dm->RawBallDataCollection.DataDict.end())
        d.controller.SelectedBallData = *it->second;
    // The launch, fire and return points begin at the same spot; after a volley the return point
    // becomes the next fire point.
    d.controller.BallStartPoint = d.controller.BallFirePoint = d.controller.BallReturnPoint = {0, -3.97f};
    d.controller.BallCount = 40;

    auto* ballsRoot = engine::GameObject::create("Balls");
    // Called by the pool for a new ball. The sprite is a child, so its renderer is handed to the
    // ball here.
    d.balls = std::make_unique<engine::ObjectPool>(
        [](engine::GameObject* parent) {
            auto* o = engine::GameObject::create("Ball", parent);
            auto* b = o->addComponent<ObjectBall>();
            auto* s = sprite("Sprite", "ball/basic", {}, {0.24f, 0.24f}, "Game", 20, o);
            b->TheRenderer = s->getComponent<engine::SpriteRenderer>();
            return o;
        },
        ballsRoot, 40);
    d.scene.ObjectBallPool = d.balls.get();
    d.scene.BallsParent = ballsRoot;
    d.scene.BricksTransform = engine::GameObject::create("Bricks");
    d.scene.FirstBallIndicTrans =
        sprite("Launch", "board/marker", {d.controller.BallStartPoint, 0}, {0.3f, 0.3f}, "Game", 19);
    // The template is preferred; if it is missing or carries no drag controller, a bare one is
    // made instead, so the aim is set from here on.
    auto* aimObj = engine::content::Library::shared().instantiate("board/ball_drag_controller");
    d.controller.aim = aimObj ? aimObj->getComponent<BallDragController>() : nullptr;
    if (!d.controller.aim)
        d.controller.aim = engine::GameObject::create("Aim")->addComponent<BallDragController>();
    // Wired by hand in both cases, since a bare controller comes with none of these links.
    d.controller.aim->FirstBallIndicTrans = d.scene.FirstBallIndicTrans;
    d.controller.aim->TheGameManager = &d.controller;
    // Goes through gDemo, not the local reference, because it runs long after boot has returned.
    d.controller.aim->OnFireAction = [](engine::Vec2 dir) {
        gDemo->world.SendMessage(ShootingDirGameManagerMessage(dir));
    };
    d.effects.Setup(d.scene, engine::GameObject::create("Effects"));
    d.scene.GameEnvironment = engine::GameObject::create("GameEnvironment");
    // The controller is passed once for each port it implements; the scene must be filled in
    // before this point.
    d.world.Connect(&d.controller, &d.controller, &d.scene, &d.content);
    d.world.Create();

    // The provider is called after boot has returned, so it too reads gDemo. The ball count is
    // added by hand because it is kept in the controller, not in the world.
    engine::front::setDumpProvider([] {
        nlohmann::json state = DumpWorldState(gDemo->world);
        state["balls"] = gDemo->controller.BallCount;
        return state;
    });

    // Serves twice: as the map's file name and as the key for finding its row in the stage table.
    const char* stageID = "stage0012";
    std::ifstream in(assetPath(engine::cat("MapData/", stageID)), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto map = codec::decodeLz4<StageMapData>(bytes);
    // On a failed or empty decode boot stops here, leaving the board without a stage while the run
    // continues.
    if (!map.ok() || !map.value) {
        engine::logError("demo map unreadable: ", map.error);
        return;
    }
    StageData stage;
    // Null rows are skipped. The scan does not stop at a match, so the last matching row would
    // win; with no match the stage data stays at its defaults.
    for (auto& [id, row] : dm->RawStageDataCollection.DataDict)
        if (row && row->MapFilePath == stageID) stage = *row;
    // Set before the stage is laid out, so the controller already has the right index when the
    // world starts it.
    d.controller.StageIndex = stage.DataIndex;
    d.world.InitWithNormalStage(*map.value, stage, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int rc = engine::front::runHeadless(argc, argv, boot);
    // The demo goes once the run is over, before main returns, so it does not depend on the order
    // in which globals are destroyed.
    gDemo.reset();
    return rc;
}
