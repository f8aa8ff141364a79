#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

// The game's sound: one looping music source and a pool of 16 effect voices into which every effect
// clip is loaded up front, so starting one costs nothing. Main thread only; the mixer plays on its own
// thread. Nothing needs stepping per frame: the pool asks the backend which voices are busy.
//
// When all 16 voices are busy, a new effect takes the voice that started longest ago (that one is
// stopped). During a volley the newest hits are the ones the player is looking at.
class Audio {
public:
    static constexpr int kVoices = 16;

    // Uses the SDL2_mixer device, or a silent backend when there is none.
    static std::unique_ptr<Audio> create();
    explicit Audio(std::unique_ptr<AudioBackend> backend);

    // Loads an effect clip and answers its handle: 0, 1, 2... in load order, so loading the files
    // in id order makes handle == id. A file that fails to load is logged and its handle plays nothing.
    int loadEffect(const std::string& path);
    int effectCount() const { return static_cast<int>(effectLoaded_.size()); }
    double effectSeconds(int effect) const;

    // Starts an effect once at `volume` (0..1) on a free voice and answers the voice, or -1 when
    // nothing plays (unknown handle, a clip that failed to load, or effects muted).
    int playEffect(int effect, float volume = 1.0f);
    // Pause and resume every voice that holds an effect; new effects still start while paused.
    void pauseAllEffects();
    void resumeAllEffects();
    // Muted: effects already playing fall silent and new ones are dropped; unmuting restores the
    // voices still playing to their volume.
    void setEffectsMuted(bool muted);
    bool effectsMuted() const { return effectsMuted_; }
    int busyVoices() const;

    // Loads a music clip and answers its handle (0, 1, 2... in load order); a failed file is logged.
    int loadMusic(const std::string& path);
    // Loops `music` from its start, unless it is the one already playing.
    void playMusic(int music);
    void stopMusic();
    bool musicPlaying() const;
    int currentMusic() const { return musicPlaying() ? music_ : -1; }
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // Muted music keeps playing silently, so unmuting picks it up where it is.
    void setMusicMuted(bool muted);
    bool musicMuted() const { return musicMuted_; }

    AudioBackend& backend() { return *backend_; }

private:
    struct Voice {
        std::uint64_t started = 0;  // order of starting; 0 = never used
        float volume = 1;
    };
    void applyMusicVolume();

    std::unique_ptr<AudioBackend> backend_;
    std::vector<bool> effectLoaded_;
    std::vector<bool> musicLoaded_;
    std::vector<Voice> voices_;
    std::uint64_t nextStart_ = 1;
    bool effectsMuted_ = false;
    int music_ = -1;
    float musicVolume_ = 1;
    bool musicMuted_ = false;
};

}  // namespace engine
