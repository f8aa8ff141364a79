#pragma once

// Connects play's links to the ad manager and the level report (the boot calls it once).
void ConnectStageServices();
