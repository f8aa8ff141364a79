#pragma once
#include <nlohmann/json.hpp>

// The application's part of the headless --dump: scene state, gold, stars, open popups.
nlohmann::json DumpAppState();

// Scene names of the title and the main scene (assets/ui/scenes/<name>.json).
inline constexpr const char* kTitleSceneName = "title";
inline constexpr const char* kMainSceneName = "main";
