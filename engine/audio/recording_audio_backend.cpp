/*
 * Simulates a mixer in memory: loading fixes a clip's length, starting a voice copies that length
 * into its remaining time, and advance() counts it down until the voice is free. Requests pass
 * through note(), which stores them only when the log is kept. Lengths and failing paths are
 * looked up at load time, so they must be set before the clip or music is loaded.
 */
#include "engine/audio/recording_audio_backend.hpp"

#include <algorithm>

namespace engine {

RecordingAudioBackend::RecordingAudioBackend(int voices, bool keepLog)
    : voices_(std::max(0, voices)), keepLog_(keepLog) {}

bool RecordingAudioBackend::loadClip(int clip, const std::string& path) {
    note({Op::LoadClip, clip});
    if (failing_.count(path)) return false;
    // A path without a set length lasts one second. Changing the length later does not affect a
    // clip already loaded.
    auto it = lengths_.find(path);
    clips_[clip] = it == lengths_.end() ? 1.0 : it->second;
    return true;
}

double RecordingAudioBackend::clipSeconds(int clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? 0.0 : it->second;
}

bool RecordingAudioBackend::startVoice(int voice, int clip, float volume) {
    auto it = clips_.find(clip);
    // A refused start leaves no event, so the log holds only starts that took effect.
    if (!validVoice(voice) || it == clips_.end()) return false;
    note({Op::StartVoice, voice, clip, volume});
    voices_[voice] = Voice{clip, it->second, false, volume};
    return true;
}

void RecordingAudioBackend::stopVoice(int voice) {
    if (!validVoice(voice)) return;
    note({Op::StopVoice, voice});
    voices_[voice] = Voice{};
}

bool RecordingAudioBackend::voiceBusy(int voice) const {
    return validVoice(voice) && voices_[voice].clip >= 0;
}

void RecordingAudioBackend::setVoiceVolume(int voice, float volume) {
    if (!validVoice(voice)) return;
    note({Op::VoiceVolume, voice, -1, volume});
    voices_[voice].volume = volume;
}

void RecordingAudioBackend::pauseAllVoices() {
    note({Op::PauseAll});
    // Only voices holding a clip are marked, so an effect started on an idle voice afterwards runs
    // normally.
    for (auto& v : voices_)
        v.paused = v.clip >= 0;
}

void RecordingAudioBackend::resumeAllVoices() {
    note({Op::ResumeAll});
    for (auto& v : voices_)
        v.paused = false;
}

bool RecordingAudioBackend::loadMusic(int music, const std::string& path) {
    note({Op::LoadMusic, music});
    if (failing_.count(path)) return false;
    musics_[music] = true;
    return true;
}

bool RecordingAudioBackend::startMusic(int music) {
    if (!musics_.count(music)) return false;
    note({Op::StartMusic, music});
    music_ = music;
    return true;
}

void RecordingAudioBackend::stopMusic() {
    // The event is noted before music_ is reset, so it carries the handle that was playing, or -1
    // if there was none.
    note({Op::StopMusic, music_});
    music_ = -1;
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    note({Op::MusicVolume, music_, -1, volume});
    musicVolume_ = volume;
}

void RecordingAudioBackend::advance(double seconds) {
    for (auto& v : voices_) {
        if (v.clip < 0 || v.paused) continue;
        // A voice with 1.0 s left has 0.25 s after advance(0.75), and a further advance(0.25)
        // brings it to 0 and frees it.
        v.left -= seconds;
        if (v.left <= 0) v = Voice{};
    }
}

int RecordingAudioBackend::count(Op op) const {
    return static_cast<int>(
        std::count_if(events_.begin(), events_.end(), [&](const Event& e) { return e.op == op; }));
}

int RecordingAudioBackend::voiceClip(int voice) const {
    return validVoice(voice) ? voices_[voice].clip : -1;
}
bool RecordingAudioBackend::voicePaused(int voice) const {
    return validVoice(voice) && voices_[voice].paused;
}
float RecordingAudioBackend::voiceVolume(int voice) const {
    return validVoice(voice) ? voices_[voice].volume : 0;
}

}  // namespace engine
