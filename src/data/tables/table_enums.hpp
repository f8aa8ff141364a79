#pragma once
// The table enumerations are shared with the rest of the game.
#include "data/game_enums.hpp"
