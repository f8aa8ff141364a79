#pragma once

// Registers the play components (controller, display, item shop) for scenes and templates.
void RegisterStageComponents();
