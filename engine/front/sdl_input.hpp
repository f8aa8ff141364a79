#pragma once
#include <SDL.h>

#include "engine/core/engine.hpp"

namespace engine::front {

// Turns one SDL event into engine input, pause and resize; answers false for a quit request.
bool handleSdlEvent(Engine& e, const SDL_Event& ev, SDL_Renderer* renderer);

}  // namespace engine::front
