#pragma once
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

// Boots the game: registers the component types and scenes, installs the platform's per-frame calls,
// lets `connect` fill the seams of the layers above (the services, play) and loads the title scene,
// whose entry brings the managers up and runs the boot sequence.
void BootGame(engine::Engine& e, const std::function<void()>& connect = {});

// The application's part of the headless --dump: scene state, gold, stars, open popups.
nlohmann::json DumpAppState();

// Scene names of the title and the main scene (assets/ui/scenes/<name>.json).
inline constexpr const char* kTitleSceneName = "title";
inline constexpr const char* kMainSceneName = "main";
