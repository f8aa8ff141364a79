#pragma once
#include "engine/platform/build_settings.hpp"

// The build settings the online services read (server URLs, ad units, keys). A copy of the baked
// settings made on first use, so tests can point the services at a loopback server.
engine::BuildSettings& ServiceSettings();

struct ConstantSettings;
// The store, share, more-games, privacy and stage-editor addresses of the given build settings.
ConstantSettings ConstantSettingsFrom(const engine::BuildSettings& s);
// Hands the current service settings to Constant; called at boot.
void ApplyConstantSettings();
