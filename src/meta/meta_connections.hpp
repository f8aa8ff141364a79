#pragma once

// Registers the menu screens' component types (called once at boot, before any content loads).
void RegisterMetaComponents();

// Installs the menu screens' side of the services' upward interfaces: the ads' banner event (the menu
// lays itself out again) and the cloud save's answers (the save popup). ConnectGame calls it before the
// title scene loads.
void ConnectMetaScreens();
// Puts them back to their unconnected defaults.
void DisconnectMetaScreens();
