#pragma once

// Registers the menu screens' component types (called once at boot, before any content loads).
void RegisterMetaComponents();

// Connects the menu screens to the scene flow, play and the ads
// (the main menu's layout and fly-outs, the gold counter in play, the short-of-gold toast, the banner
// that makes the menu lay itself out again). The programs call it before the title scene loads.
void ConnectMetaScreens();
