#pragma once

// Registers the foundation's component types by name, for templates and scenes described as data.
// Called once at boot.
void registerFoundationComponents();
