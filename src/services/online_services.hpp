#pragma once

// Connects the online services to the lower layers that call them through seams: the player
// store (web API client start, interstitial spacing, the game interstitial gate), the ads-removed
// test and the country code of the house banners. Called once at boot, after the application
// object exists.
void ConnectOnlineServices();
