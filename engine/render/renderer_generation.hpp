#pragma once
#include <cstdint>

namespace engine::render {

// A number that changes whenever the engine's renderer does, also across Engine::reset and for a new
// renderer made at a freed one's address. Texture caches key on it, never on the renderer's address.
uint64_t rendererGeneration();

}  // namespace engine::render
