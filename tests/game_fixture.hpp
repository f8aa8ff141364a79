#pragma once
// The one way a test makes and ends the game: a fresh engine whose time moves only when the test
// advances `clock`; the game made on it once the test has set up what the game's load reads (Make);
// ResetGame when the fixture goes, which destroys the game, the engine and every connection.
#include <cstdint>
#include <memory>

#include "app/application_manager.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "game/game_services.hpp"

class GameFixture {
public:
    explicit GameFixture(int64_t wallStart = 0) : clock(ResetEngine(wallStart)) {}
    ~GameFixture() { ResetGame(); }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // The game's managers; with `services`, also every service the title's boot brings up.
    Game& Make(bool services = true) {
        CreateGame();
        if (services) Game::Current()->MakeServices();
        return *Game::Current();
    }
    Game& game() { return *Game::Current(); }

    // The application object's per-frame work (the back key, the store's save each frame) held still, for
    // a test that watches what a piece marks in the store, as if the piece ran on its own.
    static void HoldApplicationObject() { ApplicationManager::Instance()->setEnabled(false); }

    // The game ends (every object it made, last first); the engine and the connections stay, so the
    // next game made reads what this one saved, as the next run would.
    static void EndGame() { delete Game::Current(); }

    // A fresh engine on a manual clock; the game made on the old one, if any, goes first.
    static engine::ManualClock* ResetEngine(int64_t wallStart = 0) {
        delete Game::Current();
        auto c = std::make_unique<engine::ManualClock>(wallStart);
        auto* clock = c.get();
        engine::Engine::reset(std::move(c));
        return clock;
    }

    engine::ManualClock* clock;
};
