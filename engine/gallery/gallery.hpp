#pragma once
#include "engine/core/engine.hpp"

namespace engine {

// Boots the widget gallery scene (assets/ui/scenes/gallery.json): every widget kind, styled text in the
// game's languages, an animator-driven popup, a particle burst and a line.
void bootGallery(Engine& e);

}  // namespace engine
