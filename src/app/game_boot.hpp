#pragma once
#include <functional>

#include "engine/core/engine.hpp"

// Boots the game: registers the component types and scenes, installs the platform's per-frame calls,
// lets `connect` fill the seams of the layers above (the services, play) and loads the title scene,
// whose entry brings the managers up and runs the boot sequence.
void BootGame(engine::Engine& e, const std::function<void()>& connect = {});

// Scene names of the title and the main scene (assets/ui/scenes/<name>.json).
inline constexpr const char* kTitleSceneName = "title";
inline constexpr const char* kMainSceneName = "main";
