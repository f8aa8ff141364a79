#pragma once
// Registers the component types of the board's actions and aiming (lightning effects, the aim).
void RegisterBoardPlayComponents();
