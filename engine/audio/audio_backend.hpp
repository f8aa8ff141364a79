#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What the mixer underneath Audio must do. Voices are numbered 0..voices-1; clips and music are
// addressed by the small integer handles Audio hands out. Volumes are 0..1.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string_view name() const = 0;
    virtual int voiceCount() const = 0;

    // Decodes the file now so that starting it later costs nothing. False: the clip plays nothing.
    virtual bool loadClip(int clip, const std::string& path) = 0;
    // Length of a loaded clip in seconds (0 when it failed to load).
    virtual double clipSeconds(int clip) const = 0;

    virtual bool startVoice(int voice, int clip, float volume) = 0;
    virtual void stopVoice(int voice) = 0;
    // A paused voice is still busy: it keeps its clip until it is resumed and ends.
    virtual bool voiceBusy(int voice) const = 0;
    virtual void setVoiceVolume(int voice, float volume) = 0;
    virtual void pauseAllVoices() = 0;
    virtual void resumeAllVoices() = 0;

    virtual bool loadMusic(int music, const std::string& path) = 0;
    // Starts `music` from its beginning, looping forever.
    virtual bool startMusic(int music) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool musicPlaying() const = 0;
};

// The SDL2_mixer backend with `voices` channels; when no audio device can be opened it logs one
// warning and answers a silent RecordingAudioBackend instead, so the game runs without sound.
std::unique_ptr<AudioBackend> makeAudioBackend(int voices);

}  // namespace engine
