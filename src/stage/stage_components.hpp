#pragma once

// Registers the play components (controller, display, popups, result screens) for scenes and templates.
void RegisterStageComponents();
// Gives the screen flow's developer keys their play screens: the star reward and the extra-ball texts.
void ConnectStageScreens();
