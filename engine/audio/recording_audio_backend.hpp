#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

// A silent backend that remembers what it was asked to do. It stands in when there is no audio
// device, and tests read its log. Voices play for their clip's length of simulated time, which only
// passes through advance().
class RecordingAudioBackend : public AudioBackend {
public:
    enum class Op {
        LoadClip,
        StartVoice,
        StopVoice,
        VoiceVolume,
        PauseAll,
        ResumeAll,
        LoadMusic,
        StartMusic,
        StopMusic,
        MusicVolume
    };
    struct Event {
        Op op;
        int index = -1;  // voice, clip or music, by op
        int clip = -1;   // StartVoice: the clip started
        float volume = 0;
    };

    // keepLog false: a pure stand-in that keeps no log, so a long session cannot grow it.
    explicit RecordingAudioBackend(int voices = 16, bool keepLog = true);

    std::string_view name() const override { return "recording"; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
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
    bool musicPlaying() const override { return music_ >= 0; }

    // Test controls: how long a clip lasts (default 1 s) and which paths fail to load.
    void setClipSeconds(const std::string& path, double seconds) { lengths_[path] = seconds; }
    void failPath(const std::string& path) { failing_[path] = true; }
    // Lets simulated time pass for the voices that are not paused.
    void advance(double seconds);

    const std::vector<Event>& events() const { return events_; }
    int count(Op op) const;
    void clearEvents() { events_.clear(); }
    bool keepsLog() const { return keepLog_; }
    int voiceClip(int voice) const;  // the clip a busy voice holds, else -1
    bool voicePaused(int voice) const;
    float voiceVolume(int voice) const;
    int music() const { return music_; }  // the music playing, else -1
    float musicVolume() const { return musicVolume_; }

private:
    struct Voice {
        int clip = -1;
        double left = 0;
        bool paused = false;
        float volume = 0;
    };
    bool validVoice(int voice) const { return voice >= 0 && voice < voiceCount(); }
    void note(Event e) {
        if (keepLog_) events_.push_back(e);
    }

    std::vector<Voice> voices_;
    std::map<int, double> clips_;  // loaded clip -> seconds
    std::map<int, bool> musics_;
    std::map<std::string, double> lengths_;
    std::map<std::string, bool> failing_;
    std::vector<Event> events_;
    bool keepLog_;
    int music_ = -1;
    float musicVolume_ = 1;
};

}  // namespace engine
