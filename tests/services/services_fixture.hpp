#pragma once
#include "game_fixture.hpp"
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "dev_server.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/reachability.hpp"
#include "engine/test_folders.hpp"
#include "data/game_settings.hpp"

inline constexpr const char* kTestKey = "BrickVolleyTestKey_0123456789abc";
inline constexpr const char* kTestToken = "0123456789a_bcdef012345";

// The game (made if none is) with one of its services made: the service's Instance().
template <class T>
T* madeService(void (Game::*make)(), T* (*instance)()) {
    if (!Game::Current()) {
        CreateGame();
        GameFixture::HoldApplicationObject();  // the services on their own
    }
    (Game::Current()->*make)();
    return instance();
}

// A fresh engine on a manual clock, fresh data and cache folders, and the devserver on a free
// loopback port with every service setting pointed at it.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders = std::make_unique<TestFolders>();
        resetEngine();
        server = std::make_unique<devserver::DevServer>(devserver::Options{kTestKey, kTestToken});
        ASSERT_TRUE(server->start());
        saved = GameSettings::Current();
        auto& s = GameSettings::Current();
        s.webApiUrl = server->url();
        s.promotionUrl = server->url();
        s.houseBannerUrl = server->url();
        s.webApiKey = kTestKey;
        s.promotionToken = kTestToken;
        s.appId = "com.brickvolley.test";
        engine::setNetworkReachableForTests(true);
    }
    void TearDown() override {
        ResetGame();
        // Transfers still open end here, before their server goes.
        for (int i = 0; i < 50 && engine::HttpClient::shared().pending() > 0; ++i) {
            engine::HttpClient::shared().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        server.reset();
        GameSettings::Current() = saved;
        engine::setNetworkReachableForTests(true);
        folders.reset();
    }
    // A new engine, as a restart of the app gives: the game made before and every object and routine
    // are gone.
    void resetEngine() {
        clock = GameFixture::ResetEngine();
        engine::Engine::get().addHook(engine::Phase::BeginFrame, [] { engine::HttpClient::shared().poll(); });
    }
    // The game on it: the managers, and the services the test asks of it.
    Game& makeGame() {
        if (!Game::Current()) {
            CreateGame();
            GameFixture::HoldApplicationObject();  // the services on their own
        }
        return *Game::Current();
    }
    void step(int frames = 1, double dt = 0.05) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(dt);
            engine::Engine::get().runFrame();
        }
    }
    // Runs frames (giving the server's threads a moment between them) until pred holds or the
    // wall-clock limit passes; answers pred's last value.
    bool runUntil(const std::function<bool()>& pred, double wallSeconds = 5.0, double dt = 0.05) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            step(1, dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::unique_ptr<TestFolders> folders;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<devserver::DevServer> server;
    GameSettings saved;
};
