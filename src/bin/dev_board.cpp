/*
 * Sets up a playable board without the game's scenes, in an order the callers must keep:
 * RegisterDevBoard, then BuildDevBoard, which creates the objects and fills the DevBoard, then
 * ConnectDevBoard, which hands the world pointers to that DevBoard's parts. The DevBoard therefore
 * has to stay at one address while the world is in use. During play DevBoardController sits
 * between balls, world and aim: a returning ball is passed on to the world, and the world's
 * balls-ready message prepares the next shot.
 */
#include "dev_board.hpp"

#include <fstream>
#include <iterator>
#include <vector>

#include "board/board_components.hpp"
#include "board/object_ball.hpp"
#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/data_manager.hpp"
#include "game/game_services.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "foundation/components.hpp"
#include "foundation/sound_manager.hpp"

namespace {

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

// x and y are the centre, so callers put a wall half its thickness outside the edge it guards.
engine::GameObject* wall(float x, float y, float w, float h, int layer) {
    auto* o = engine::GameObject::create("Bound");
    o->setLayer(layer);
    o->transform().setPosition({x, y, 0});
    o->addComponent<engine::BoxCollider2D>()->size = {w, h};
    return o;
}

}  // namespace

void DevBoardController::PlaySFX(int id) {
    SoundManager::Instance()->PlaySFX(id);
}

void DevBoardController::SendMessage(const IMessage& m) {
    DispatchMessage(m, [this](const AllBallReadyKLWorldMessage&) {
        // The next volley leaves from where the last one came back, and the point is set before
        // the aim is readied so that Init finds the new one. A program without aiming leaves aim
        // null.
        BallFirePoint = BallReturnPoint;
        if (aim) aim->Init();
    });
}

void DevBoardController::OnBallReturn(ObjectBall* b) {
    world->SendMessage(ReturnBallGameManagerMessage(b));
}

void RegisterDevBoard() {
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    registerFoundationComponents();
    RegisterBoardComponents();
    engine::physics::install();
    engine::render::install();
}

engine::GameObject* BuildDevBoard(DevBoard& d) {
    auto* cam = engine::GameObject::create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    auto* c = cam->addComponent<engine::Camera>();
    c->size = Constant::ReferenceCameraSize;
    c->backgroundColor = engine::Color::fromHex(Constant::SkinNight_GameBG);

    const float top = 5.1f, bottom = -4.12f;
    sprite("Panel", "board/panel", {0, (top + bottom) / 2, 0}, {7.04f, top - bottom}, "Background", 0);
    // The walls' inner faces meet the panel's edges: -4.02 + 1 / 2 = -3.52 is half of 7.04, and
    // the top wall, centred at 5.6, has its underside at 5.1.
    wall(-4.02f, 0, 1, 20, Constant::LayerSideUpBound);
    wall(4.02f, 0, 1, 20, Constant::LayerSideUpBound);
    wall(0, top + 0.5f, 10, 1, Constant::LayerSideUpBound);
    wall(0, bottom - 0.5f, 10, 1, Constant::LayerReturnBound);

    auto* host = engine::GameObject::create("Board");
    d.controller.host = host;
    d.controller.world = &d.world;
    CreateGame();  // the tables, and the sound the board plays
    auto* dm = DataManager::Instance();
    if (auto it = dm->RawBallDataCollection.DataDict.find("BAL001");
        it != dm->RawBallDataCollection.DataDict.end())
        d.controller.SelectedBallData = *it->second;
    d.controller.BallStartPoint = d.controller.BallFirePoint = d.controller.BallReturnPoint = {0, -3.97f};
    // Equal to the pool size passed to MakeBallPoolAndBricks below; change both together.
    d.controller.BallCount = 40;

    d.balls = MakeBallPoolAndBricks(
        d.scene,
        [](ObjectBall& b) {
            auto* s = sprite("Sprite", "ball/basic", {}, {0.24f, 0.24f}, "Game", 20, b.gameObject());
            b.TheRenderer = s->getComponent<engine::SpriteRenderer>();
        },
        40);
    // The marker rests on the floor: -3.97 less half of 0.3 is -4.12. Order 19 draws it just under
    // the balls' 20.
    d.scene.FirstBallIndicTrans =
        sprite("Launch", "board/marker", {d.controller.BallStartPoint, 0}, {0.3f, 0.3f}, "Game", 19);
    return host;
}

void ConnectDevBoard(DevBoard& d) {
    // Every effect the board asks for, from its template (as the main scene's registry makes them).
    d.effects.Setup(d.scene, engine::GameObject::create("Effects"));
    d.scene.GameEnvironment = engine::GameObject::create("GameEnvironment");
    d.world.Connect(&d.controller, &d.controller, &d.scene, &d.content);
    d.world.Create();
}

std::optional<StageMapData> ReadDevStageMap(const std::string& stageID) {
    const std::string file = assetPath(engine::cat("MapData/", stageID));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::logError("demo map missing: ", stageID, " (no ", file, ")");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto map = codec::decodeLz4<StageMapData>(bytes);
    // The result is tested both for a decoding error and for a missing value, since the return
    // below dereferences the value.
    if (!map.ok() || !map.value) {
        engine::logError("demo map unreadable: ", stageID, " ", map.error);
        return std::nullopt;
    }
    return std::move(*map.value);
}
