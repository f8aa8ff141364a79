/*
 * Renders sound recipes and checks the result as samples, as a WAV file on disk and as the exit
 * status of the synth tool. JSON text becomes a recipe, renderSound turns the recipe into float
 * samples, and tests measure those directly or write them with writeWav and read them back through
 * the small reader here. A second group stops at the parser and looks at note times, note
 * frequencies and error texts. The fixture gives a scratch folder to tests that write files, and
 * the last test walks the project's own sound folder.
 */
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/sound_recipe.hpp"

namespace {

namespace fs = std::filesystem;
using engine::SoundRecipe;

// A recipe that does not parse records a failure with the parser's message, then comes back empty
// so that the calling test can go on without dereferencing nothing.
SoundRecipe parse(const std::string& json) {
    std::string error;
    auto r = engine::parseSoundRecipe(json, &error);
    EXPECT_TRUE(r) << error;
    return r ? *r : SoundRecipe{};
}

// Works on magnitudes, so a trough of -0.8 counts as much as a crest of 0.8. An empty buffer gives
// 0.
float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float x : s)
        p = std::max(p, std::fabs(x));
    return p;
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads the canonical 44-byte-header form writeWav produces.
std::optional<Wav> readWav(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The size test must come first: compare throws when its position lies past the end, and the
    // reads below index fixed offsets. A missing file reads as an empty string and is turned away
    // here too. compare gives nonzero on a difference, so one wrong tag is enough to reject the
    // file.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data"))
        return std::nullopt;
    // Reads n bytes, at most 4, lowest byte first: 44 AC 00 00 gives 0xAC44 = 44100. Going through
    // unsigned char stops a byte such as AC from being sign-extended over the higher bits.
    auto u = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
        return v;
    };
    // Format 1 is plain PCM. Both stored sizes must match the real file length: the RIFF size
    // leaves out the first 8 bytes and the data size leaves out the 44-byte header, so a file cut
    // short is rejected.
    if (u(20, 2) != 1 || u(4, 4) != b.size() - 8 || u(40, 4) != b.size() - 44) return std::nullopt;
    Wav w;
    w.channels = static_cast<int>(u(22, 2));
    w.rate = static_cast<int>(u(24, 4));
    w.bits = static_cast<int>(u(34, 2));
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        w.samples.push_back(static_cast<std::int16_t>(u(at, 2)));
    return w;
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("bv_synth_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the path reaches a reader or the tool.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    fs::path dir;
};

const char* kChime = R"({
  "length": 0.5, "peak": 0.8,
  "voices": [{"wave": "sine", "note": "A5", "len": 0.2, "fm_ratio": 3, "fm_index": 2},
             {"wave": "noise", "len": 0.05, "gain": 4, "filter": {"type": "bandpass", "cutoff": 3000}}],
  "effects": [{"type": "echo", "delay": 0.1}, {"type": "reverb"}]
})";

TEST_F(TempDir, RecipeRendersToAValidWavOfTheRightLengthWithoutClipping) {
    auto samples = engine::renderSound(parse(kChime));
    // 0.5 s at 44100 samples a second is 22050; the echo and reverb must not lengthen a sound
    // whose length is given.
    ASSERT_EQ(samples.size(), 22050u);
    EXPECT_NEAR(peakOf(samples), 0.8f, 1e-4f);
    EXPECT_EQ(samples.front(), 0.0f) << "fades in from silence";
    EXPECT_NEAR(samples.back(), 0.0f, 1e-3f) << "fades out to silence";
    std::string error;
    ASSERT_TRUE(engine::writeWav((dir / "chime.wav").string(), samples, 44100, &error)) << error;
    auto wav = readWav(dir / "chime.wav");
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->rate, 44100);
    EXPECT_EQ(wav->bits, 16);
    ASSERT_EQ(wav->samples.size(), samples.size());
    int peak = 0;
    for (auto s : wav->samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // 0.8 * 32767 = 26213.6; the tolerance of 2 leaves room for rounding to whole sample values.
    EXPECT_NEAR(peak, 0.8 * 32767, 2);
    EXPECT_FALSE(fs::exists(dir / "chime.wav.tmp"));
}

TEST(Synth, AutomaticLengthEndsWithTheLastNote) {
    auto r = parse(R"({"voices": [{"wave": "triangle", "note": "C5", "at": 0.1, "len": 0.2,
                        "envelope": {"release": 0.1}}]})");
    auto s = engine::renderSound(r);
    // Start 0.1 + length 0.2 + release 0.1 = 0.4 s, with no "length" in the recipe.
    EXPECT_NEAR(static_cast<double>(s.size()) / 44100, 0.4, 0.02);
}

TEST(Synth, LoopTailsRunOnIntoTheStart) {
    // A note sounding across the loop's end continues at its start, so the loop has no seam.
    auto r = parse(R"({"length": 1.0, "loop": true,
        "voices": [{"wave": "sine", "note": "A4", "at": 0.9, "len": 0.05, "envelope": {"release": 0.3}}]})");
    // The note lasts until 0.9 + 0.05 + 0.3 = 1.25 s, a quarter second past the end. The buffer
    // keeps its 44100 samples, and the tail must show in the first 4410, where no note starts.
    auto s = engine::renderSound(r);
    ASSERT_EQ(s.size(), 44100u);
    float head = 0;
    for (int i = 0; i < 4410; ++i)
        head = std::max(head, std::fabs(s[i]));
    EXPECT_GT(head, 0.05f);
    // These two samples are neighbours when the loop plays round, so a large step between them
    // would click.
    EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f);
}

TEST(Synth, SilentRecipeStaysSilent) {
    auto s = engine::renderSound(parse(R"({"length": 0.05, "peak": 0})"));
    EXPECT_EQ(s.size(), 2205u);
    EXPECT_EQ(peakOf(s), 0.0f);
}

TEST(SoundRecipe, SequenceStepsHoldsRestsAndChords) {
    // At 120 bpm a beat is 0.5 s, so a step of half a beat is 0.25 s. C4 is held through step two,
    // step three rests, the chord falls on step four at 0.75 and A4 on step five at 1.0. The bar
    // line takes no time. That is four notes a pass, eight with the repeat.
    auto r = parse(R"({"voices": [{"wave": "sine",
        "sequence": {"bpm": 120, "step": 0.5, "gate": 1, "steps": "C4 - . E4+G4 | A4", "repeat": 2}}]})");
    ASSERT_EQ(r.voices.size(), 1u);
    const auto& n = r.voices[0].notes;
    ASSERT_EQ(n.size(), 8u);
    EXPECT_DOUBLE_EQ(n[0].at, 0.0);
    EXPECT_DOUBLE_EQ(n[0].length, 0.5) << "held over the '-'";
    EXPECT_DOUBLE_EQ(n[1].at, 0.75);
    EXPECT_DOUBLE_EQ(n[2].at, 0.75);
    EXPECT_NEAR(n[2].freq, 392.0, 0.01);
    EXPECT_DOUBLE_EQ(n[3].at, 1.0);
    EXPECT_DOUBLE_EQ(n[4].at, 1.25) << "the repeat starts after the five steps";
}

TEST(SoundRecipe, NoteNames) {
    // A-1 lies five octaves below A4: 440 / 32 = 13.75.
    const std::array<std::pair<const char*, double>, 5> good{
        {{"A4", 440.0}, {"C4", 261.626}, {"C#5", 554.365}, {"Bb3", 233.082}, {"A-1", 13.75}}};
    for (auto [name, hz] : good) {
        auto f = engine::noteFrequency(name);
        ASSERT_TRUE(f) << name;
        EXPECT_NEAR(*f, hz, 0.01) << name;
    }
    for (const char* bad : {"", "H4", "C", "c4", "C10", "C#", "Cx4"})
        EXPECT_FALSE(engine::noteFrequency(bad)) << bad;
}

TEST(SoundRecipe, BrokenRecipesNameWhatIsWrong) {
    // Each pair is a recipe and a fragment its error must contain, mostly the path to the bad
    // member. Voices and notes count from 0 in these paths but sequence steps from 1, so the x in
    // "C4 x" is step 2.
    const std::array<std::pair<const char*, const char*>, 10> cases{{
        {"{\"voices\": [", "not valid JSON"},
        {"[]", "recipe: must be an object"},
        {R"({"voices": [{"wave": "sinus", "len": 0.1}]})", "voices[0].wave: must be one of"},
        {R"({"voices": [{"wave": "sine", "lenn": 0.1}]})", "voices[0].lenn: unknown member"},
        {R"({"voices": [{"wave": "sine", "len": -1}]})", "voices[0].len: must be between"},
        {R"({"voices": [{"wave": "sine"}]})", "voices[0]: plays no notes"},
        {R"({"voices": [{"notes": [{"len": 0.1, "note": "Q4"}]}]})", "voices[0].notes[0].note: 'Q4'"},
        {R"({"voices": [{"sequence": {"steps": "C4 x"}}]})", "voices[0].sequence.steps: step 2"},
        {R"({"length": 100000})", "length: must be between"},
        {R"({"loop": true, "voices": [{"len": 0.1}]})", "length: a loop needs"},
    }};
    for (auto [json, expected] : cases) {
        std::string error;
        EXPECT_FALSE(engine::parseSoundRecipe(json, &error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << json << " -> " << error;
    }
}

// The build's tool: a broken recipe fails and says which file and what is wrong.
TEST_F(TempDir, SynthToolRendersAndReportsTheBrokenFile) {
    const std::string tool = std::string(BV_BIN_DIR) + "/synth";
    // Returns the status from pclose, which is 0 when the tool exits with 0, or -1 when no pipe
    // could be opened. Error output is folded into the same pipe and appended to *output, so the
    // caller clears the string between runs.
    auto run = [&](const fs::path& in, const fs::path& out, std::string* output) {
        std::string cmd = "'" + tool + "' '" + in.string() + "' '" + out.string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        std::array<char, 256> buf{};
        while (fgets(buf.data(), buf.size(), p))
            *output += buf.data();
        return pclose(p);
    };
    std::string output;
    EXPECT_EQ(run(write("good.json", kChime), dir / "good.wav", &output), 0) << output;
    EXPECT_TRUE(readWav(dir / "good.wav"));
    output.clear();
    auto broken = write("broken.json", R"({"voices": [{"wave": "sine", "len": "long"}]})");
    EXPECT_NE(run(broken, dir / "broken.wav", &output), 0);
    EXPECT_NE(output.find(broken.string()), std::string::npos) << output;
    EXPECT_NE(output.find("voices[0].len: must be a number"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir / "broken.wav"));
}

// The committed effects stay short; the music is a long seamless loop.
TEST(SoundRecipe, CommittedRecipesRenderWithinTheirLimits) {
    const fs::path root = fs::path(BV_SOURCE_DIR) / "assets" / "sounds";
    int effects = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream f(e.path());
        std::stringstream text;
        text << f.rdbuf();
        std::string error;
        auto r = engine::parseSoundRecipe(text.str(), &error);
        ASSERT_TRUE(r) << e.path() << ": " << error;
        auto s = engine::renderSound(*r);
        double seconds = static_cast<double>(s.size()) / SoundRecipe::kSampleRate;
        EXPECT_LE(peakOf(s), 1.0f) << e.path();
        if (r->loop) {
            EXPECT_GE(seconds, 30) << e.path();
            EXPECT_LE(seconds, 60) << e.path();
        } else {
            EXPECT_LE(seconds, 1.5) << e.path();
            ++effects;
        }
    }
    // Without this, a folder holding no effects would pass the loop unchecked.
    EXPECT_GT(effects, 0);
}

}  // namespace
