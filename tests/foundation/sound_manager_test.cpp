/*
 * Runs SoundManager on a backend that records what it is asked to play. The fixture installs an
 * audio factory before it creates the game, so the manager's audio is built on the recorder, and
 * keeps a plain pointer to the recorder for reading back voices, music and volumes. Time moves
 * only through step(), which advances a manual clock and runs a frame. Recorded events are cleared
 * at the end of SetUp, so every count in a test begins at zero, even though the music has already
 * started.
 */
#include "foundation/sound_manager.hpp"

#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "data/constant.hpp"
#include "engine/audio/recording_audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

using Rec = engine::RecordingAudioBackend;
using Op = Rec::Op;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = GameFixture::ResetEngine();
        SoundManager::SetAudioFactory([this] {
            auto backend = std::make_unique<Rec>(engine::Audio::kVoices);
            // Taken before the move empties the unique_ptr. From then on the audio owns the
            // backend, so this pointer is good only until ResetGame.
            rec = backend.get();
            return std::make_unique<engine::Audio>(std::move(backend));
        });
        step();  // the first frame of an engine has no delta
        CreateGame();
        sm = SoundManager::Instance();
        rec->clearEvents();
    }
    void TearDown() override {
        // The game ends before the factory is removed. The factory captures the fixture, so it
        // must not stay registered once the fixture is gone.
        ResetGame();
        SoundManager::SetAudioFactory(nullptr);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // One step is 1/70 s, about 0.0143 s, so the 0.05 s hold on a repeated effect spans
            // several steps.
            clock->advance(1.0 / 70.0);
            engine::Engine::get().runFrame();
        }
    }
    // Counts the voices started since the last clearEvents, not those playing now.
    int plays() const { return rec->count(Op::StartVoice); }

    engine::ManualClock* clock = nullptr;
    Rec* rec = nullptr;  // owned by the manager's audio
    SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, OneInstanceKeptAcrossSceneLoads) {
    EXPECT_FALSE(SoundManager::isNull());
    EXPECT_EQ(SoundManager::Instance(), sm);
    CreateGame();  // a second make keeps the one made
    EXPECT_EQ(SoundManager::Instance(), sm);
    EXPECT_EQ(sm->gameObject()->name(), "SoundManager");
    EXPECT_EQ(sm->gameObject()->scene(), engine::Engine::get().scenes().persistentScene());
}

TEST_F(SoundManagerTest, EveryEffectIsPreloadedInIdOrderFromTheBuiltSounds) {
    ASSERT_EQ(sm->ADR_AudiosPath.size(), 26u);
    // Each clip's number equals its effect id. Other tests rely on this when they compare
    // voiceClip() with an id.
    for (int id = 0; id < 26; ++id)
        EXPECT_EQ(sm->ADR_AudiosResID[static_cast<size_t>(id)], id);
    EXPECT_NE(sm->ADR_AudiosPath[Constant::AudEffID_BrickHit].find("/sounds/BrickHit.wav"),
              std::string::npos);
    EXPECT_NE(sm->ADR_AudiosPath[Constant::AudEffID_AvailableSkill].find("/sounds/AvailableSkill.wav"),
              std::string::npos);
    // The build renders a file for every id and for the music.
    for (const auto& path : sm->ADR_AudiosPath)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::exists(sm->BGMAudiosPath.at(0))) << sm->BGMAudiosPath.at(0);
}

TEST_F(SoundManagerTest, MusicStartsByItselfAtFourTenths) {
    EXPECT_EQ(rec->music(), 0);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.4f);
    sm->EnableBGM(false);
    // Switching the music off only brings its volume to zero. The track stays selected, so
    // switching it on again needs no new PlayBGM, whereas StopBGM clears it to -1.
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.0f);
    EXPECT_EQ(rec->music(), 0);  // keeps playing silently
    sm->EnableBGM(true);
    EXPECT_FLOAT_EQ(rec->musicVolume(), 0.4f);
    sm->StopBGM();
    EXPECT_EQ(rec->music(), -1);
    sm->PlayBGM(0);
    EXPECT_EQ(rec->music(), 0);
}

TEST_F(SoundManagerTest, SameIdInOneFrameAndDifferentIds) {
    sm->PlaySFX(Constant::AudEffID_BrickHit, 1);
    // The hold is kept per id: this repeat in the same frame is dropped, while a different id
    // straight after it plays.
    sm->PlaySFX(Constant::AudEffID_BrickHit, 1);
    EXPECT_EQ(plays(), 1);
    sm->PlaySFX(Constant::AudEffID_BrickIron, 0.2f);
    EXPECT_EQ(plays(), 2);
    EXPECT_FLOAT_EQ(rec->events().back().volume, 1.0f);  // every effect plays at full volume
}

// The hold lasts 0.05 s of real time whatever the time scale: at 70 frames a second an id retried every
// frame plays on every fifth frame (the fifth step of its hold passes 0.0571 s).
class SoundHoldTest : public SoundManagerTest, public ::testing::WithParamInterface<float> {};

TEST_P(SoundHoldTest, HoldIsRealTime) {
    // The three scales tell real time from game time. With a hold in scaled time, 0 would never
    // release the id and 2.334 would release it early, so the frames played on would differ.
    engine::Time::setTimeScale(GetParam());
    std::vector<int> playedOn;
    for (int frame = 0; frame < 30; ++frame) {
        // Whether a call was played or dropped is read from the change in the count. A play on
        // frame 0 holds frames 1 to 4, and frame 5 plays again, which makes six plays in thirty
        // frames.
        int before = plays();
        sm->PlaySFX(Constant::AudEffID_BrickHit, 1);
        if (plays() > before) playedOn.push_back(frame);
        step();
    }
    EXPECT_EQ(playedOn, (std::vector<int>{0, 5, 10, 15, 20, 25}));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, SoundHoldTest, ::testing::Values(1.0f, 2.334f, 0.0f));

TEST_F(SoundManagerTest, EffectsOffPlayNothingButStillHold) {
    sm->EnableSFX(false);
    EXPECT_FALSE(sm->EnableSFX());
    sm->PlaySFX(Constant::AudEffID_UIDefault, 1);
    EXPECT_EQ(plays(), 0);
    sm->EnableSFX(true);
    sm->PlaySFX(Constant::AudEffID_UIDefault, 1);
    EXPECT_EQ(plays(), 0);  // held by the silent play
    // Five steps are about 0.071 s, enough to outlast the hold that the silent play began.
    step(5);
    sm->PlaySFX(Constant::AudEffID_UIDefault, 1);
    EXPECT_EQ(plays(), 1);
}

TEST_F(SoundManagerTest, EffectsOffPausesPlayingVoicesAndOnResumesThem) {
    sm->PlaySFX(Constant::AudEffID_BrickDestroy, 1);
    // The first effect after setup lands on voice 0, and the pause checks below depend on that.
    ASSERT_EQ(rec->voiceClip(0), Constant::AudEffID_BrickDestroy);
    sm->EnableSFX(false);
    EXPECT_TRUE(rec->voicePaused(0));
    sm->EnableSFX(true);
    EXPECT_FALSE(rec->voicePaused(0));
    EXPECT_TRUE(sm->EnableSFX());
}

TEST_F(SoundManagerTest, AppPauseTouchesVoicesOnlyWhileEffectsAreOn) {
    auto& e = engine::Engine::get();
    sm->PlaySFX(Constant::AudEffID_Thunder, 1);
    e.setPaused(true);
    EXPECT_TRUE(rec->voicePaused(0));
    e.setPaused(false);
    EXPECT_FALSE(rec->voicePaused(0));

    sm->EnableSFX(false);
    // Switching effects off has just paused the voices, so the record is cleared here to leave
    // only what the app pause and resume add.
    rec->clearEvents();
    e.setPaused(true);
    e.setPaused(false);
    EXPECT_EQ(rec->count(Op::PauseAll), 0);
    EXPECT_EQ(rec->count(Op::ResumeAll), 0);
    // The voice must stay paused after the app resumes, or an effect would be heard while effects
    // are off.
    EXPECT_TRUE(rec->voicePaused(0));
}

TEST_F(SoundManagerTest, UnknownIdsAreLoggedAndIgnored) {
    std::vector<std::string> errors;
    // The sink refers to a local vector, so it has to be removed before the test returns.
    engine::setLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    // The valid ids run from 0 to 25, so 26 is the first one past the end and -1 lies just below
    // the start.
    sm->PlaySFX(26, 1);
    sm->PlaySFX(-1, 1);
    sm->PlayBGM(3);
    engine::setLogSink(nullptr);
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(plays(), 0);
    EXPECT_FLOAT_EQ(sm->GetSFXDuration(99), 0.0f);
}

TEST_F(SoundManagerTest, PlayAudioSimplePlaysEachTimeItsObjectIsActivated) {
    auto* go = engine::GameObject::create("button");
    go->setActive(false);
    // Set while the object is inactive, because activation is what plays the sound.
    go->addComponent<PlayAudioSimple>()->AudioIndex = Constant::AudEffID_UIBuy;
    go->setActive(true);
    EXPECT_EQ(plays(), 1);
    // Lets the hold run out. Without these steps the second activation would fall within it and be
    // dropped.
    step(5);
    go->setActive(false);
    go->setActive(true);
    EXPECT_EQ(plays(), 2);
}

}  // namespace
