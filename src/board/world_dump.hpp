#pragma once
#include <nlohmann/json.hpp>

class KLWorld;

// The board's observable state for the headless dumps: world state, score, turn and the live bricks.
nlohmann::json DumpWorldState(const KLWorld& w);
