#pragma once

// Registers the menu screens' component types (called once at boot, before any content loads).
void RegisterMetaComponents();

// Subscribes the menu to the ads' banner event (the menu lays itself out again). ConnectGame calls it
// before the title scene loads.
void ConnectMetaScreens();
