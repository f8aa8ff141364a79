#pragma once
#include <nlohmann/json.hpp>

class KLWorld;

// The board's observable state for the headless dumps: world state, score, turn, the live bricks and
// the effects showing (by their template, at their world position).
nlohmann::json DumpWorldState(const KLWorld& w);
