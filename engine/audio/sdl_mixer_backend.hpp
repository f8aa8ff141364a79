#pragma once
#include <map>
#include <memory>

#include "engine/audio/audio_backend.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// SDL2_mixer: one mixer channel per voice, its music stream for the music. The mixer is one per
// process, so only one of these can be open at a time.
class SdlMixerBackend : public AudioBackend {
public:
    // Null (with the reason logged by the caller) when the device cannot be opened.
    static std::unique_ptr<SdlMixerBackend> open(int voices, std::string* error);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    std::string_view name() const override { return "sdl_mixer"; }
    int voiceCount() const override { return voices_; }
    bool loadClip(int clip, const std::string& path) override;
    double clipSeconds(int clip) const override;
    bool startVoice(int voice, int clip, float volume) override;
    void stopVoice(int voice) override;
    bool voiceBusy(int voice) const override;
    void setVoiceVolume(int voice, float volume) override;
    void pauseAllVoices() override;
    void resumeAllVoices() override;
    bool loadMusic(int music, const std::string& path) override;
    bool startMusic(int music) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool musicPlaying() const override;

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* c) const;
    };
    struct MusicFree {
        void operator()(Mix_Music* m) const;
    };
    explicit SdlMixerBackend(int voices) : voices_(voices) {}
    bool validVoice(int voice) const { return voice >= 0 && voice < voices_; }

    int voices_;
    int bytesPerSecond_ = 0;
    std::map<int, std::unique_ptr<Mix_Chunk, ChunkFree>> clips_;
    std::map<int, std::unique_ptr<Mix_Music, MusicFree>> musics_;
};

}  // namespace engine
