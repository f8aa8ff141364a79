#pragma once
#include <filesystem>
#include <set>
#include <string>

#include "data/tables/localization_data.hpp"

// Reads the localized texts: one folder per screen or topic under `textRoot` (text/<group>/<lang>.json),
// each with a file for every one of the 14 languages, all baked into one table. Every key must have a
// non-empty, well-formed text in every language with the English text's placeholders, and is defined in
// one group only. `referenced` are keys the tables name.
LocalizationDataCollection bakeTexts(const std::filesystem::path& textRoot, const std::set<std::string>& referenced);
