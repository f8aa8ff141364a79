// synth RECIPE.json OUT.wav: renders one sound recipe to a 16-bit WAV.
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/audio/sound_recipe.hpp"
#include "engine/audio/synth.hpp"

// Exits with 2 for wrong usage and 1 when reading, parsing or writing fails, so a build step can
// tell them apart.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: synth RECIPE.json OUT.wav\n";
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::cerr << "synth: " << in << ": cannot read\n";
        return 1;
    }
    std::stringstream text;
    text << f.rdbuf();
    std::string error;
    // The parser gets the whole text at once and reports its reason through error, which is
    // printed with the recipe's path.
    auto recipe = engine::parseSoundRecipe(text.str(), &error);
    if (!recipe) {
        std::cerr << "synth: " << in << ": " << error << "\n";
        return 1;
    }
    auto samples = engine::renderSound(*recipe);
    // Failures to write are also reported under the recipe's path, not the output's.
    if (!engine::writeWav(out, samples, engine::SoundRecipe::kSampleRate, &error)) {
        std::cerr << "synth: " << in << ": " << error << "\n";
        return 1;
    }
    return 0;
}
