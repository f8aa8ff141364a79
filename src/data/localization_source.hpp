#pragma once
// Connects the localized texts to the localization table, the player's language and the fonts.

// Installs the data layer's source for every localized text (idempotent). Boot calls it before the
// first scene loads; the data manager calls it too when it is created.
void InstallLocalizeTextSource();
