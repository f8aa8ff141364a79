#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound described as text: voices (oscillator, envelope, pitch sweep, filter) that play notes, then
// whole-sound effects (echo, reverb, filters). Times are seconds; sequences count in beats.
struct SoundRecipe {
    static constexpr int kSampleRate = 44100;
    static constexpr double kMaxSeconds = 120;  // bounds what a recipe may allocate

    enum class Wave { Sine, Triangle, Square, Saw, Noise, Crackle };
    enum class FilterType { None, Lowpass, Highpass, Bandpass };

    struct Envelope {
        double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    };
    struct Filter {
        FilterType type = FilterType::None;
        double cutoff = 1000;
        double cutoffEnd = -1;  // swept to over the note; < 0: fixed
        double q = 0.707;
    };
    struct Note {
        double at = 0, length = 0.1, freq = 440, gain = 1;
    };
    struct Voice {
        Wave wave = Wave::Sine;
        double gain = 1;
        Envelope envelope;
        double duty = 0.5;                             // square: share of the period that is high
        double sweep = 0;                              // semitones reached after sweepTime
        double sweepTime = 0;                          // 0: over the note's length
        double vibratoRate = 0;                        // Hz
        double vibratoDepth = 0;                       // semitones
        std::vector<double> detune{0};                 // cents; one oscillator each
        double fmRatio = 0, fmIndex = 0, fmDecay = 0;  // sine only; fmDecay 0: constant index
        double density = 400;                          // crackle: bursts per second
        Filter filter;
        std::vector<Note> notes;
    };
    enum class EffectType { Echo, Reverb, Lowpass, Highpass };
    struct Effect {
        EffectType type = EffectType::Echo;
        double delay = 0.2, feedback = 0.35, mix = 0.3;  // echo
        double room = 0.8, damp = 0.3;                   // reverb (mix shared)
        double cutoff = 1000;                            // filters
    };

    double length = 0;  // seconds; 0: until the last note and effect tail die out
    bool loop = false;  // rendered so that the end runs seamlessly into the start
    double peak = 0.8;  // normalised peak (0: silence)
    double fadeIn = 0.002, fadeOut = 0.01;
    std::uint32_t seed = 1;
    std::vector<Voice> voices;
    std::vector<Effect> effects;
};

// Parses a recipe; on failure answers nullopt with a message naming the faulty member.
std::optional<SoundRecipe> parseSoundRecipe(std::string_view json, std::string* error);

// "A4" -> 440, "C#5", "Bb3"...; nullopt for anything else.
std::optional<double> noteFrequency(std::string_view name);

}  // namespace engine
