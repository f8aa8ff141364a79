/*
 * Drives the process-wide SDL2_mixer through one object that owns the decoded clips and music.
 * open() starts SDL audio, opens the device, allocates the channels and works out the byte rate;
 * the destructor undoes this in reverse. makeAudioBackend tries open() first and falls back to a
 * silent backend when it fails.
 */
#include "engine/audio/sdl_mixer_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/recording_audio_backend.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

// Set once the device is open and cleared by the destructor, so a second open() is refused while
// the first backend lives.
bool mixerOpen = false;

// Maps 0..1 to the mixer's 0..128, rounding to nearest: 0.7 gives 89.6 + 0.5, cut to 90. Clamping
// matters because the mixer takes a negative volume as a query and changes nothing.
int mixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

void SdlMixerBackend::ChunkFree::operator()(Mix_Chunk* c) const {
    Mix_FreeChunk(c);
}
void SdlMixerBackend::MusicFree::operator()(Mix_Music* m) const {
    Mix_FreeMusic(m);
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(int voices, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (mixerOpen) return fail("the mixer is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(cat("SDL audio: ", SDL_GetError()));
    // Small buffer: effects must start without a noticeable delay.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The error text is copied before SDL is shut down, since that call may change it.
        std::string why = cat("mixer: ", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    mixerOpen = true;
    std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend(std::max(0, voices)));
    Mix_AllocateChannels(b->voices_);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The device may not have opened with exactly the requested format, so the rate comes from
    // what it reports: 44100 Hz, 2 channels and 16 bits give 176400 bytes per second. If the query
    // fails the rate stays 0 and clipSeconds answers 0.
    if (Mix_QuerySpec(&freq, &format, &channels)) {
        b->bytesPerSecond_ = freq * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    }
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music must be freed while the mixer is still open. Left to the member
    // destructors, they would be freed after Mix_CloseAudio.
    clips_.clear();
    musics_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
}

bool SdlMixerBackend::loadClip(int clip, const std::string& path) {
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        logError("audio: cannot load sound ", path, ": ", Mix_GetError());
        clips_.erase(clip);
        return false;
    }
    clips_[clip].reset(c);
    return true;
}

double SdlMixerBackend::clipSeconds(int clip) const {
    auto it = clips_.find(clip);
    if (it == clips_.end() || bytesPerSecond_ <= 0) return 0;
    // The mixer converts clips to the device format on loading, so bytes divide directly into
    // time: 88200 bytes at 176400 per second last 0.5 s.
    return static_cast<double>(it->second->alen) / bytesPerSecond_;
}

bool SdlMixerBackend::startVoice(int voice, int clip, float volume) {
    auto it = clips_.find(clip);
    if (!validVoice(voice) || it == clips_.end()) return false;
    // The volume is set before playing, so the effect does not begin at the level left by the
    // channel's previous one.
    Mix_Volume(voice, mixVolume(volume));
    return Mix_PlayChannel(voice, it->second.get(), 0) == voice;
}

void SdlMixerBackend::stopVoice(int voice) {
    if (validVoice(voice)) Mix_HaltChannel(voice);
}

bool SdlMixerBackend::voiceBusy(int voice) const {
    // Mix_Playing also counts paused channels, which keeps a paused voice busy as the interface
    // requires.
    return validVoice(voice) && Mix_Playing(voice) != 0;
}

void SdlMixerBackend::setVoiceVolume(int voice, float volume) {
    if (validVoice(voice)) Mix_Volume(voice, mixVolume(volume));
}

void SdlMixerBackend::pauseAllVoices() {
    Mix_Pause(-1);
}
void SdlMixerBackend::resumeAllVoices() {
    Mix_Resume(-1);
}

bool SdlMixerBackend::loadMusic(int music, const std::string& path) {
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) {
        logError("audio: cannot load music ", path, ": ", Mix_GetError());
        musics_.erase(music);
        return false;
    }
    musics_[music].reset(m);
    return true;
}

bool SdlMixerBackend::startMusic(int music) {
    auto it = musics_.find(music);
    if (it == musics_.end()) return false;
    return Mix_PlayMusic(it->second.get(), -1) == 0;
}

void SdlMixerBackend::stopMusic() {
    Mix_HaltMusic();
}
void SdlMixerBackend::setMusicVolume(float volume) {
    Mix_VolumeMusic(mixVolume(volume));
}
bool SdlMixerBackend::musicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

std::unique_ptr<AudioBackend> makeAudioBackend(int voices) {
    std::string why;
    if (auto b = SdlMixerBackend::open(voices, &why)) return b;
    logWarning("audio: no sound device (", why, "); playing silently");
    // The log is turned off because nothing would empty it during play.
    return std::make_unique<RecordingAudioBackend>(voices, false);
}

}  // namespace engine
