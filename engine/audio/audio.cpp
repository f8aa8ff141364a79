/*
 * Hands integer handles to an audio backend and keeps beside it which loads succeeded, the volume
 * and starting order of each voice, and the mute flags. An effect passes through loadEffect and
 * then playEffect, which finds a voice for it; music passes through loadMusic and then playMusic.
 * Volume and mute are stored apart, so lifting a mute brings back the volume that was set.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

std::unique_ptr<Audio> Audio::create() {
    return std::make_unique<Audio>(makeAudioBackend(kVoices));
}

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // The pool takes its size from the backend, not from kVoices. With no voices, playEffect
    // returns before it looks for the oldest one.
    voices_.resize(std::max(0, backend_->voiceCount()));
    backend_->setMusicVolume(musicVolume_);
}

int Audio::loadEffect(const std::string& path) {
    int handle = effectCount();
    bool ok = backend_->loadClip(handle, path);
    if (!ok) logError("audio: effect ", handle, " (", path, ") will play nothing");
    // A failed load still takes a slot, so later handles stay in step with the load order.
    effectLoaded_.push_back(ok);
    return handle;
}

double Audio::effectSeconds(int effect) const {
    if (effect < 0 || effect >= effectCount() || !effectLoaded_[effect]) return 0;
    return backend_->clipSeconds(effect);
}

int Audio::playEffect(int effect, float volume) {
    if (effect < 0 || effect >= effectCount()) {
        logError("audio: no effect ", effect);
        return -1;
    }
    if (!effectLoaded_[effect] || effectsMuted_ || voices_.empty()) return -1;
    int chosen = -1;
    for (int v = 0; v < static_cast<int>(voices_.size()) && chosen < 0; ++v) {
        if (!backend_->voiceBusy(v)) chosen = v;
    }
    // A paused voice counts as busy and can be taken too. With start numbers 5, 3 and 9, voice 1
    // is stopped and reused.
    if (chosen < 0) {
        auto oldest = std::min_element(voices_.begin(), voices_.end(),
                                       [](const Voice& a, const Voice& b) { return a.started < b.started; });
        chosen = static_cast<int>(oldest - voices_.begin());
        backend_->stopVoice(chosen);
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (!backend_->startVoice(chosen, effect, volume)) return -1;
    // The clamped volume is remembered here because setEffectsMuted reads it back when unmuting.
    voices_[chosen] = Voice{nextStart_++, volume};
    return chosen;
}

void Audio::pauseAllEffects() {
    backend_->pauseAllVoices();
}
void Audio::resumeAllEffects() {
    backend_->resumeAllVoices();
}

void Audio::setEffectsMuted(bool muted) {
    if (muted == effectsMuted_) return;
    effectsMuted_ = muted;
    for (int v = 0; v < static_cast<int>(voices_.size()); ++v) {
        if (backend_->voiceBusy(v)) backend_->setVoiceVolume(v, muted ? 0.0f : voices_[v].volume);
    }
}

int Audio::busyVoices() const {
    int n = 0;
    for (int v = 0; v < static_cast<int>(voices_.size()); ++v)
        n += backend_->voiceBusy(v) ? 1 : 0;
    return n;
}

int Audio::loadMusic(const std::string& path) {
    int handle = static_cast<int>(musicLoaded_.size());
    bool ok = backend_->loadMusic(handle, path);
    if (!ok) logError("audio: music ", handle, " (", path, ") will play nothing");
    musicLoaded_.push_back(ok);
    return handle;
}

void Audio::playMusic(int music) {
    if (music < 0 || music >= static_cast<int>(musicLoaded_.size())) {
        logError("audio: no music ", music);
        return;
    }
    // The backend is asked as well, so a track that has stopped by itself can be started again.
    if (music == music_ && backend_->musicPlaying()) return;
    // Asking for a track that failed to load still ends the previous one.
    if (!musicLoaded_[music]) {
        stopMusic();
        return;
    }
    if (backend_->startMusic(music)) music_ = music;
}

void Audio::stopMusic() {
    backend_->stopMusic();
    music_ = -1;
}

bool Audio::musicPlaying() const {
    return music_ >= 0 && backend_->musicPlaying();
}

void Audio::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    applyMusicVolume();
}

void Audio::setMusicMuted(bool muted) {
    musicMuted_ = muted;
    applyMusicVolume();
}

void Audio::applyMusicVolume() {
    backend_->setMusicVolume(musicMuted_ ? 0.0f : musicVolume_);
}

}  // namespace engine
