#pragma once

// Registers the windows, popups, click sounds and self-ending effects by type name (part of
// registerFoundationComponents).
void RegisterFoundationUiComponents();
