/*
 * Checks voice allocation, pausing, muting, music and failure handling in Audio, first against a
 * recording backend and then against SDL_mixer. With the recording backend, clip lengths are
 * declared by the test and time passes only through advance(), so voices end at known moments and
 * the backend calls can be counted. A test acts through Audio and reads the effect back from the
 * backend through a raw pointer kept before ownership moved. The SDL tests write a real WAV file
 * and run only with the dummy audio driver.
 */
#include "engine/audio/audio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/recording_audio_backend.hpp"
#include "engine/audio/sdl_mixer_backend.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/log.hpp"

namespace {

using engine::Audio;
using Rec = engine::RecordingAudioBackend;
using Op = Rec::Op;

// Captures error and warning lines for the life of a test.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink holds this, so the capture must stay where it was built for as long as the sink
        // is installed. The message is a view and is copied into a string to outlast the call.
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l != engine::LogLevel::Info) lines.emplace_back(m);
        });
    }
    // Takes the sink out before lines is destroyed, so later log calls cannot write to a dead
    // object.
    ~LogCapture() { engine::setLogSink(nullptr); }
};

class AudioPool : public ::testing::Test {
protected:
    // The lengths are set before the clips are loaded, and the events are cleared last so that a
    // test counts only its own calls. No sound files are needed for these names.
    void SetUp() override {
        auto backend = std::make_unique<Rec>(Audio::kVoices);
        rec = backend.get();
        rec->setClipSeconds("short.wav", 0.1);
        rec->setClipSeconds("long.wav", 2.0);
        audio = std::make_unique<Audio>(std::move(backend));
        shortClip = audio->loadEffect("short.wav");
        longClip = audio->loadEffect("long.wav");
        rec->clearEvents();
    }
    Rec* rec = nullptr;  // owned by audio
    std::unique_ptr<Audio> audio;
    int shortClip = -1, longClip = -1;
};

TEST_F(AudioPool, HandlesFollowLoadOrderAndKnowTheirLength) {
    EXPECT_EQ(shortClip, 0);
    EXPECT_EQ(longClip, 1);
    EXPECT_DOUBLE_EQ(audio->effectSeconds(longClip), 2.0);
    // A handle that was never given out has length zero.
    EXPECT_DOUBLE_EQ(audio->effectSeconds(7), 0.0);
}

TEST_F(AudioPool, SixteenEffectsPlayOnSixteenVoices) {
    std::vector<bool> used(Audio::kVoices, false);
    for (int i = 0; i < Audio::kVoices; ++i) {
        int v = audio->playEffect(longClip);
        // The range is asserted first because v is used as an index below.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, Audio::kVoices);
        EXPECT_FALSE(used[v]) << "voice " << v << " handed out twice";
        used[v] = true;
    }
    EXPECT_EQ(audio->busyVoices(), Audio::kVoices);
    // While a voice is free, nothing may be stopped to make room.
    EXPECT_EQ(rec->count(Op::StopVoice), 0);
}

TEST_F(AudioPool, WhenAllAreBusyTheOldestVoiceIsTaken) {
    std::vector<int> order;
    for (int i = 0; i < Audio::kVoices; ++i)
        order.push_back(audio->playEffect(longClip));
    rec->clearEvents();
    // With the pool full, the voice that started first is stopped and then restarted with the new
    // clip. That makes it the newest, so the following call must pick order[1].
    int stolen = audio->playEffect(shortClip);
    EXPECT_EQ(stolen, order[0]);
    ASSERT_EQ(rec->events().size(), 2u);
    EXPECT_EQ(rec->events()[0].op, Op::StopVoice);
    EXPECT_EQ(rec->events()[1].op, Op::StartVoice);
    EXPECT_EQ(rec->voiceClip(stolen), shortClip);
    // The next one takes the second oldest, not the voice just restarted.
    EXPECT_EQ(audio->playEffect(shortClip), order[1]);
    EXPECT_EQ(audio->busyVoices(), Audio::kVoices);
}

TEST_F(AudioPool, FinishedVoicesAreReusedBeforeAnyIsStolen) {
    for (int i = 0; i < Audio::kVoices - 1; ++i)
        audio->playEffect(longClip);
    // The last free voice gets the 0.1 s clip. After 0.5 s it alone has ended, since the others
    // last 2 s, so the next effect must land on it without a stop.
    int quick = audio->playEffect(shortClip);
    rec->advance(0.5);  // the short clip has ended, the long ones have not
    EXPECT_EQ(audio->busyVoices(), Audio::kVoices - 1);
    rec->clearEvents();
    EXPECT_EQ(audio->playEffect(longClip), quick);
    EXPECT_EQ(rec->count(Op::StopVoice), 0);
}

TEST_F(AudioPool, PauseAllHoldsEveryVoiceAndResumeAllLetsThemFinish) {
    int a = audio->playEffect(shortClip);
    int b = audio->playEffect(longClip);
    audio->pauseAllEffects();
    EXPECT_TRUE(rec->voicePaused(a));
    EXPECT_TRUE(rec->voicePaused(b));
    // Far longer than either clip, so both voices would have ended if pausing did not hold their
    // time.
    rec->advance(10);
    EXPECT_EQ(audio->busyVoices(), 2) << "paused voices keep their clips";
    // An effect started while paused plays at once.
    int c = audio->playEffect(shortClip);
    // A paused voice still counts as busy and must not be handed out as free.
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_FALSE(rec->voicePaused(c));
    audio->resumeAllEffects();
    EXPECT_FALSE(rec->voicePaused(a));
    // Enough for both 0.1 s clips, the resumed one and the one started during the pause, but not
    // for the 2 s clip, so one voice stays busy.
    rec->advance(0.2);
    EXPECT_EQ(audio->busyVoices(), 1);
    EXPECT_EQ(rec->voiceClip(b), longClip);
}

TEST_F(AudioPool, MuteSilencesPlayingVoicesDropsNewOnesAndUnmuteRestores) {
    int v = audio->playEffect(longClip, 0.6f);
    audio->setEffectsMuted(true);
    EXPECT_TRUE(audio->effectsMuted());
    EXPECT_FLOAT_EQ(rec->voiceVolume(v), 0.0f);
    rec->clearEvents();
    // A muted request is refused before it reaches the backend, so it takes no voice and will not
    // be heard after unmuting.
    EXPECT_EQ(audio->playEffect(shortClip), -1);
    EXPECT_EQ(rec->count(Op::StartVoice), 0);
    audio->setEffectsMuted(false);
    // Unmuting brings back the voice's own volume of 0.6, not full volume, so that value has to be
    // remembered while the backend is at zero.
    EXPECT_FLOAT_EQ(rec->voiceVolume(v), 0.6f);
    EXPECT_GE(audio->playEffect(shortClip), 0);
}

TEST_F(AudioPool, BadHandlesAndFailedFilesPlayNothing) {
    LogCapture log;
    rec->failPath("missing.wav");
    int missing = audio->loadEffect("missing.wav");
    EXPECT_EQ(missing, 2) << "a failed file still takes its handle, so later ids stay in step";
    // Loading a path a second time gives a new handle rather than the earlier one, 0.
    EXPECT_EQ(audio->loadEffect("short.wav"), 3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("missing.wav"), std::string::npos);
    rec->clearEvents();
    for (int h : {missing, -1, 99})
        EXPECT_EQ(audio->playEffect(h), -1) << h;
    EXPECT_EQ(rec->count(Op::StartVoice), 0);
    // The failed load logged one line; -1 and 99 add one each. The failed file's own handle is
    // inside the table and stays silent when played, since its failure was already reported.
    EXPECT_EQ(log.lines.size(), 3u) << "each id outside the table is logged";
}

TEST(AudioMusic, LoopsOneMusicAndRestartsOnlyForAnother) {
    auto backend = std::make_unique<Rec>();
    Rec* rec = backend.get();
    Audio audio(std::move(backend));
    int calm = audio.loadMusic("calm.wav");
    int other = audio.loadMusic("other.wav");
    audio.playMusic(calm);
    audio.playMusic(calm);
    // Asking for the music that is already playing does nothing, so the track is not restarted
    // from its beginning.
    EXPECT_EQ(rec->count(Op::StartMusic), 1);
    EXPECT_EQ(audio.currentMusic(), calm);
    audio.playMusic(other);
    EXPECT_EQ(rec->music(), other);
    audio.stopMusic();
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(audio.currentMusic(), -1);
    audio.playMusic(calm);
    // The starts are calm, other, and calm again. Stopping reset the current music to -1, so the
    // last request is not taken for a repeat.
    EXPECT_EQ(rec->count(Op::StartMusic), 3);
}

TEST(AudioMusic, MuteKeepsPlayingSilentlyAndKeepsTheVolume) {
    auto backend = std::make_unique<Rec>();
    Rec* rec = backend.get();
    Audio audio(std::move(backend));
    audio.playMusic(audio.loadMusic("calm.wav"));
    audio.setMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.4f);
    audio.setMusicMuted(true);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.0f);
    EXPECT_TRUE(audio.musicPlaying());
    audio.setMusicVolume(0.7f);  // changed while muted: heard only after unmuting
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.0f);
    audio.setMusicMuted(false);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.7f);
}

class SdlMixer : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // A skip in SetUp prevents the test body from running, but TearDown still runs, with dir
        // left empty.
        if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
        // The process id keeps test runs that overlap from sharing or deleting each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("bv_audio_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // One second of mono samples at 44100 Hz. The sign flips every 50 samples, so a period is
        // 100 samples and the tone is a 441 Hz square wave.
        std::vector<float> tone(44100, 0.0f);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = (i / 50) % 2 ? 0.3f : -0.3f;
        ASSERT_TRUE(engine::writeWav((dir / "tone.wav").string(), tone, 44100, nullptr));
    }
    void TearDown() override {
        // dir is empty when SetUp skipped, and then there is nothing to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(SdlMixer, PlaysPausesAndLoopsOnTheDummyDevice) {
    std::string why;
    auto backend = engine::SdlMixerBackend::open(Audio::kVoices, &why);
    ASSERT_TRUE(backend) << why;
    Audio audio(std::move(backend));
    int clip = audio.loadEffect((dir / "tone.wav").string());
    EXPECT_NEAR(audio.effectSeconds(clip), 1.0, 0.01);
    int v = audio.playEffect(clip);
    ASSERT_GE(v, 0);
    EXPECT_EQ(audio.busyVoices(), 1);
    audio.pauseAllEffects();
    // Pausing must not make the mixer report the voice as free, the same rule the recording
    // backend is held to.
    EXPECT_EQ(audio.busyVoices(), 1);
    audio.resumeAllEffects();
    int music = audio.loadMusic((dir / "tone.wav").string());
    audio.playMusic(music);
    EXPECT_TRUE(audio.musicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.musicPlaying());
}

TEST_F(SdlMixer, NoDeviceFallsBackToSilenceWithOneWarning) {
    std::string why;
    // Has to stay alive to the end of the test, because holding the mixer is what makes the second
    // open fail.
    auto first = engine::SdlMixerBackend::open(Audio::kVoices, &why);
    ASSERT_TRUE(first) << why;
    LogCapture log;
    // The mixer is taken, so the second one cannot open a device.
    auto fallback = engine::makeAudioBackend(Audio::kVoices);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->name(), "recording");
    // The silent fallback keeps no event log, unlike the backend the other tests read their events
    // from.
    EXPECT_FALSE(static_cast<Rec&>(*fallback).keepsLog());
    ASSERT_EQ(log.lines.size(), 1u);
    Audio audio(std::move(fallback));
    int clip = audio.loadEffect((dir / "tone.wav").string());
    // Callers need no special case without a device: effects still load and get a voice, and no
    // further warning follows the first.
    EXPECT_GE(audio.playEffect(clip), 0);
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
