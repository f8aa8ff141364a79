#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

// The game's name, its files' folder and its window title, told to the engine before it starts;
// `program` prefixes the front's messages.
void NameTheGame(const char* program);

// The game's front door: registers every component type, installs the engine's systems, connects every
// upward interface (ConnectGame), makes the long-lived managers (CreateGame) and loads the title scene,
// whose entry runs the boot sequence.
void BootGame(engine::Engine& e);

// BootGame's set-up up to its managers, for programs and tests that build a scene themselves (they call
// CreateGame when they want the managers too).
void PrepareGame();

// Registers every component type the game's content names; PrepareGame calls it, and the shipped-content test
// uses it so a new component set is checked as soon as the game has it.
void RegisterGameComponents();
