#pragma once
#include <nlohmann/json.hpp>

// The observable state of play for the headless runner's --dump: world state, score, turn, balls, coins,
// mana, the bricks with cell, id and health, rank, speed-up and the blocker count. Empty outside play.
nlohmann::json DumpPlayState();
