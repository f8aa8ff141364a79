#pragma once
// What the app, meta and stage tests stand on: a temporary data folder (the XDG data and cache homes)
// holding the settings store, and the player store's device reading it with a fixed id. Going, it
// takes the game down (ResetGame: the player store, the device) before the folder is removed.
#include <cstdint>
#include <memory>
#include <string>

#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/test_folders.hpp"
#include "game/game_services.hpp"
#include "game_fixture.hpp"

class PlayerSandbox {
public:
    PlayerSandbox() : settings(std::make_unique<engine::KeyValueStore>(folders_.root() / "settings.json")) {
        ConnectDevice();
    }
    ~PlayerSandbox() { ResetGame(); }
    PlayerSandbox(const PlayerSandbox&) = delete;
    PlayerSandbox& operator=(const PlayerSandbox&) = delete;

    const std::filesystem::path& root() const { return folders_.root(); }
    // The device as a fresh process sees it: this folder's settings, id "device-1".
    void ConnectDevice() {
        UserData::Device().Settings = settings.get();
        UserData::Device().UniqueId = [] { return std::string("device-1"); };
    }
    // A fresh engine whose time moves only when the test advances the returned clock.
    static engine::ManualClock* ResetEngine(int64_t wallStart = 0) { return GameFixture::ResetEngine(wallStart); }

private:
    TestFolders folders_;  // first made, last removed

public:
    std::unique_ptr<engine::KeyValueStore> settings;
};
