#pragma once
// Where the game's singletons come from and where they go. `X::Instance()` stays the way code reaches
// each one; the game makes them here, in the order docs/ARCHITECTURE.md draws.

// Makes the long-lived managers in this order: the application object (kept across scenes), the table
// manager (starts the table load), the player store (loads the saved state; its load starts the web API
// client) and the sound manager. Does nothing once the application object exists. The boot calls it
// before the title scene loads; the services come up later, one per boot step of the title.
void CreateGame();

// Takes the game down between tests: the open popups and toasts, the ad manager, the engine with every
// scene object (the managers above, the services' objects, the scenes), the player store, the reward
// items and the store's device, then every upward interface back to its unconnected default. A test's
// own stand-ins (audio, device identity, reminders' clock) stay its own to put back.
void ResetGame();
