#pragma once

// Registers the play components (controller, display, popups, result screens) for scenes and templates.
void RegisterStageComponents();
