#pragma once

// The developer shortcuts (space and the digit keys) make rewards due and rewrite the stage records,
// so a player's game never has them: they act only when the run asks for them with BV_DEV_KEYS=1 in
// the environment. Read at every check, so a test can switch them with setenv.
bool DeveloperKeysAsked();
