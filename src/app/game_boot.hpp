#pragma once
#include "engine/core/engine.hpp"

// Brings the game's managers up over the engine's demo scene, in start-up order: the application
// object, the data manager, the player state and the sound manager. A stand-in until the title
// scene boots the game.
void BootGame(engine::Engine& e);
