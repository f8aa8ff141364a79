#pragma once

// Fills the boot's and the scene flow's seams with the online services (and connects the services to
// the player store). The programs call it before the title scene loads.
void ConnectApplicationFrame();
