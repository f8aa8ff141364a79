#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/sound_recipe.hpp"

namespace engine {

// Renders a recipe to mono samples at SoundRecipe::kSampleRate, peak-normalised, with fades so it
// starts and ends without a click.
std::vector<float> renderSound(const SoundRecipe& recipe);

// 16-bit mono PCM WAV, written to a temporary name and renamed, so a half-written file never stands.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string* error);

}  // namespace engine
