#pragma once
#include "engine/core/engine.hpp"

namespace engine::front {

// A small scene of moving sprites and a frame counter, shown until the game boots its own.
void bootDemo(Engine& e);

}  // namespace engine::front
