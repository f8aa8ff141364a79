#pragma once
// Registers the board's component types by name, for templates described as data. Called once at boot.
void RegisterBoardComponents();
