#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"

// The game's music and sound effects. Effects are preloaded into the engine's 16-voice pool and
// played by sound id (the AudEffID_ constants); an id played again within kHoldingPeriod seconds of
// real time is dropped, so a volley hitting bricks does not stack one sound. The music loops at 0.4 from
// creation. One instance, on an object of its own kept across scene loads.
class SoundManager : public engine::Component {
public:
    static constexpr float kHoldingPeriod = 0.05f;
    static constexpr int kSoundCount = 26;
    static constexpr float kMusicVolume = 0.4f;

    // The one the game made (src/game), or none: it never makes itself.
    static SoundManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static SoundManager* Create();
    static bool isNull();
    // How the next instance makes its audio; tests hand in a recording backend. None: the real mixer.
    static void SetAudioFactory(std::function<std::unique_ptr<engine::Audio>()> factory);

    SoundManager();

    // Plays effect aID at full volume unless the id is held or effects are off; the id is held either
    // way. `volume` is accepted for the callers' sake and not applied.
    void PlaySFX(int aID, float volume = 1.0f);
    // Mutes or unmutes the music (it keeps playing silently).
    void EnableBGM(bool value);
    bool EnableSFX() const { return !fxMuted_; }
    // Off pauses every effect voice and drops new effects; on resumes the paused voices.
    void EnableSFX(bool value);
    // Makes music aID current and starts it when it is not playing.
    void PlayBGM(int aID);
    void StopBGM();
    void SetBGMVolume(float volume);
    // The effect's length in seconds; 0 for an unknown id.
    float GetSFXDuration(int aID) const;

    engine::Audio& audio() { return *audio_; }

    // Music handles by music id.
    std::vector<int> BGMAudioDatas;
    std::vector<std::string> BGMAudiosPath;
    // Effect lengths, files and pool handles, by sound id.
    std::vector<float> AudioDurations;
    std::vector<std::string> ADR_AudiosPath;
    std::vector<int> ADR_AudiosResID;
    std::set<int> holdingAudioID;

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    // Holds one sound id for kHoldingPeriod seconds of real time.
    struct HoldRoutine {
        int id;
        float elapsed = 0;
        bool started = false;
        // One step; false once the id is released.
        bool step(SoundManager& owner);
    };
    void OnApplicationPause(bool paused);

    std::unique_ptr<engine::Audio> audio_;
    bool fxMuted_ = false;
    engine::ListenerToken pauseToken_ = 0;
    std::vector<HoldRoutine> holdingAudioDuplicates;
    std::vector<size_t> lazyRemoveUpdateHoldingAudioDuplicates;
};

// Plays its sound id each time its object becomes active.
class PlayAudioSimple : public engine::Component {
public:
    int AudioIndex = 0;
    void onEnable() override;
    void visitFields(engine::FieldVisitor& v) override;
};
