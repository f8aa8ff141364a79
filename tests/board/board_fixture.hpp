/*
 * Builds a complete playable board without the real controller, display or content, so that tests
 * can step it frame by frame and read what happened. A ticker component passes each engine frame
 * on to the world. The world answers through the fake manager and display, which record calls for
 * the tests, and looks up its bricks in the fake content. The manager also closes two loops
 * itself: it passes a returned ball back to the world and moves the launch point when all balls
 * are ready. The parts hold raw pointers to each other, so a Board must stay where it was built.
 */
#pragma once
// A board on its own: walls, a ball pool, hand-made brick rows and fakes of the controller and display.
#include <memory>
#include <string>
#include <vector>

#include "board/board_scene.hpp"
#include "board/board_setup.hpp"
#include "board/game_manager_port.hpp"
#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_2d.hpp"
#include "foundation/selector.hpp"
#include "stepped_board.hpp"

namespace boardtest {

// The id doubles as the resource path. Row("BMB", 0, 5) keeps item 0 and big 11, so apart from its
// id it differs from Row("PLN") only in the action type.
inline BlockData Row(const char* id, int item = 0, int action = 0, int big = 11) {
    BlockData b;
    b.ID = id;
    b.ResourcePath = id;
    b.BigTypeInt = big;
    b.ItemTypeInt = item;
    b.ActionTypeInt = action;
    return b;
}

class FakeContent : public BoardContent {
public:
    std::vector<BlockData> rows{Row("PLN"),          Row("BMB", 0, 5),    Row("STL", 0, 4),
                                Row("SHD", 0, 1),    Row("ANC", 0, 2),    Row("ASH", 0, 3),
                                Row("EXB", 103, 0),  Row("WRP", 5, 0),    Row("WID", 0, 0, 21),
                                Row("ODD", 0, 0, 5), Row("TAL", 0, 0, 12)};
    // The result points into rows, so changing that list while a caller still holds the pointer
    // can leave it dangling. An id that is not listed gives nullptr.
    const BlockData* FindBlock(const std::string& id) const override {
        for (auto& r : rows)
            if (r.ID == id) return &r;
        return nullptr;
    }
    // Ignores the block data: whatever the type, a brick gets the same 0.6 by 0.6 box on layer 9.
    // Tests that work out contact points or outlines depend on that size.
    engine::GameObject* InstantiateBrick(const BlockData&, engine::GameObject* parent) override {
        auto* o = engine::GameObject::create("Brick", parent);
        o->setLayer(9);
        auto* b = o->addComponent<ObjectBrick>();
        auto* c = o->addComponent<engine::BoxCollider2D>();
        c->size = {0.6f, 0.6f};
        b->TheCollider = c;
        return o;
    }
    std::string ColorSprite(int, int, int) const override { return {}; }
    std::string BallSprite(const std::string&) const override { return {}; }
};

struct FakeManager : QuietGameManagerPort, BoardPlayState {
    KLWorld* world = nullptr;
    std::vector<int> sounds;
    BoardPlayState& PlayState() override { return *this; }
    void PlaySFX(int id) override { sounds.push_back(id); }
    std::vector<std::string> messages;
    std::vector<bool> gameOverResults;
    std::vector<int> scores;
    // Logs the type name first, so count sees messages that have no handler here too. On the ready
    // message the launch point takes over the return point, and the next volley starts from there.
    void SendMessage(const IMessage& m) override {
        messages.emplace_back(m.TypeName());
        DispatchMessage(
            m, [this](const GameOverKLWorldMessage& g) { gameOverResults.push_back(g.IsSuccess); },
            [this](const AllBallReadyKLWorldMessage&) { BallFirePoint = BallReturnPoint; });
    }
    void OnBallReturn(ObjectBall* b) override { world->SendMessage(ReturnBallGameManagerMessage(b)); }
    void DoScoreDirector(int s, engine::Vec3) override { scores.push_back(s); }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), name));
    }
};

struct FakeHud : GameHudPort {
    engine::GameObject* host = nullptr;
    int score = 0, firstTouch = 0, common = 0, pops = 0;
    std::vector<bool> speedUps;
    void UpdateScore(int s) override { score = s; }
    void DoGameSpeedAutoUp(bool stop) override { speedUps.push_back(stop); }
    void OnReturnBallFirstTouch() override { ++firstTouch; }
    void OnReturnBallCommon() override { ++common; }
    void PopBallCount() override { ++pops; }
    engine::GameObject* RoutineHost() override { return host; }
};

// Ticks the world once per frame, as the controller will.
class WorldTicker : public engine::Component {
public:
    KLWorld* world = nullptr;
    void update() override { world->Update(engine::Time::deltaTime()); }
};

class Board : public SteppedBoard {
public:
    FakeContent content;
    FakeManager gm;
    FakeHud hud;
    BoardScene scene;
    KLWorld world;
    std::unique_ptr<engine::ObjectPool> pool;
    // Stays null on a board made without walls.
    engine::GameObject* bottom = nullptr;

    explicit Board(bool walls = true) {
        // The engine reset must come before any object is created, and the fixed selector state
        // makes random choices repeat from run to run.
        resetEngine();
        Selector::SetStateForTesting(7);
        auto* ticker = engine::GameObject::create("World")->addComponent<WorldTicker>();
        ticker->world = &world;
        hud.host = ticker->gameObject();
        if (walls) {
            // Boxes are given by centre and size, so the inner faces lie at 4.02 - 0.5 = 3.52 on
            // either side, at 5.1 above and at -4.12 below. Expected hit points in the tests are
            // worked out from these faces.
            wall(-4.02f, 0, 1, 20, 10);
            wall(4.02f, 0, 1, 20, 10);
            wall(0, 5.6f, 10, 1, 10);
            bottom = wall(0, -4.62f, 10, 1, 11);  // a little below a resting ball
        }
        pool = MakeBallPoolAndBricks(scene);
        gm.world = &world;
        gm.BallStartPoint = gm.BallFirePoint = gm.BallReturnPoint = {0, -3.98f};
        gm.SelectedBallData.Size = 24;
        gm.BallCount = 1;
        // The world gets its ports before Create runs, and the manager's values above are already
        // filled in by then.
        world.Connect(&gm, &hud, &scene, &content);
        world.Create();
    }
    // The body runs before the members are destroyed, so engine objects go while the world, pool
    // and fakes they may point to still exist.
    ~Board() { engine::Engine::reset(); }

    // Lays out a 11 x 13 map with the given cells and waits until the world is ready to shoot.
    using Cell = boardtest::Cell;
    // Returns false if the ready state was not reached in time, so callers should assert the
    // result before they touch any brick.
    bool start(const std::vector<Cell>& cells, int rows = 13, const StageData& stage = {}, int clearRank = 0) {
        world.InitWithNormalStage(MapOfCells(cells, rows), stage, clearRank);
        return until([&] { return world.TheState == KLWorld::State::AllBallReady; });
    }
    void shoot(engine::Vec2 dir) { world.SendMessage(ShootingDirGameManagerMessage(dir.normalized())); }
    ObjectBrick* brick(int x, int y) { return world.BrickAt(x, y); }
    int soundCount(int id) const { return static_cast<int>(std::count(gm.sounds.begin(), gm.sounds.end(), id)); }
};

}  // namespace boardtest
