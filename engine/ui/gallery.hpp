#pragma once
#include "engine/core/engine.hpp"

namespace engine {

// A scene with every widget kind, styled text in the game's languages, a particle burst and a line.
void bootGallery(Engine& e);

}  // namespace engine
