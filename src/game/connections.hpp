#pragma once

// Fills every interface a lower layer declares for calls upward (the player store's services, the scene
// flow's, play's links), once, before the title scene loads. The one place that wires the game.
void ConnectGame();

// Puts every interface ConnectGame filled back to its unconnected default (tests).
void DisconnectGame();
