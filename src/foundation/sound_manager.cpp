/*
 * Loads the effects and music through one audio backend and plays them by index, with a short hold
 * that keeps an effect from stacking on itself. The constructor only builds file paths; awake
 * turns them into handles and durations, so a sound id is the same position in the path, handle
 * and duration lists. PlaySFX puts an id on hold, and update ages the holds by unscaled time and
 * releases them. Muting and application pause both act on the effect voices, with fxMuted_
 * deciding whether a pause event may touch them.
 */
#include "foundation/sound_manager.hpp"

#include <array>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/asset_names.hpp"

namespace {

// Effect files by sound id, as the build renders them.
constexpr std::array<std::string_view, SoundManager::kSoundCount> kSoundNames = {
    "UIDefault",     "UICancel",           "BrickDropDown",   "BrickHit",
    "ItemLaser",     "BlockWarning",       "BlockBomb",       "UIGameFail",
    "UIGameSuccess", "UIRewardGet",        "ItemBallPlus",    "GameItemAllBlockHPHalf",
    "BrickDestroy",  "BrickIron",          "UIResultGetStar", "GatherBalls",
    "Blank",         "UIGameGetStarShort", "UserRewardGet",   "UIBuy",
    "TitleCI",       "UndoAnimClock",      "ItemIronBlock",   "Thunder",
    "GetMana",       "AvailableSkill"};

engine::Ref<SoundManager>& instanceRef() {
    static engine::Ref<SoundManager> ref;
    return ref;
}

// Empty until SetAudioFactory is called, and read only in awake, so a factory set later affects
// just the next instance.
std::function<std::unique_ptr<engine::Audio>()>& audioFactory() {
    static std::function<std::unique_ptr<engine::Audio>()> f;
    return f;
}

}  // namespace

SoundManager* SoundManager::Instance() {
    return instanceRef().get();
}

SoundManager* SoundManager::Create() {
    if (auto* s = instanceRef().get()) return s;
    auto* go = engine::GameObject::create("SoundManager");
    auto* s = go->addComponent<SoundManager>();
    instanceRef() = s;
    return s;
}

bool SoundManager::isNull() {
    return !instanceRef();
}

void SoundManager::SetAudioFactory(std::function<std::unique_ptr<engine::Audio>()> factory) {
    audioFactory() = std::move(factory);
}

SoundManager::SoundManager() {
    const std::string dir = engine::assetRoot() + "/sounds/";
    for (auto name : kSoundNames)
        ADR_AudiosPath.push_back(dir + std::string(name) + ".wav");
    BGMAudiosPath.push_back(dir + "music/MainTheme.wav");
}

void SoundManager::awake() {
    // Registers the instance here too, so one that was not made through Create is still found by
    // Instance.
    instanceRef() = this;
    engine::dontDestroyOnLoad(gameObject());
    audio_ = audioFactory() ? audioFactory()() : engine::Audio::create();
    // A factory that returns null falls back to the engine's own audio, because everything below
    // dereferences audio_.
    if (!audio_) audio_ = engine::Audio::create();

    ADR_AudiosResID.clear();
    AudioDurations.clear();
    for (const auto& path : ADR_AudiosPath) {
        int handle = audio_->loadEffect(path);
        ADR_AudiosResID.push_back(handle);
        AudioDurations.push_back(static_cast<float>(audio_->effectSeconds(handle)));
    }
    BGMAudioDatas.clear();
    for (const auto& path : BGMAudiosPath)
        BGMAudioDatas.push_back(audio_->loadMusic(path));

    // The music source plays its clip by itself, looping.
    audio_->setMusicVolume(kMusicVolume);
    if (!BGMAudioDatas.empty()) audio_->playMusic(BGMAudioDatas[0]);

    // The callback captures this, so onDestroy has to remove it by token before the object goes
    // away.
    pauseToken_ =
        engine::Engine::get().applicationPause.add([this](bool paused) { OnApplicationPause(paused); });
}

void SoundManager::onDestroy() {
    engine::Engine::get().applicationPause.remove(pauseToken_);
    // Clears the shared reference only if it still points here, so destroying an older instance
    // does not unregister a newer one.
    if (instanceRef().get() == this) instanceRef().reset();
}

void SoundManager::PlaySFX(int aID, float /*volume*/) {
    if (aID < 0 || aID >= static_cast<int>(ADR_AudiosResID.size())) {
        engine::logError("SoundManager: no sound id ", aID);
        return;
    }
    // The set answers whether an id is held, while the HoldRoutine added next is what later
    // releases it; an id without a routine would stay silent for good.
    if (!holdingAudioID.insert(aID).second) return;  // played within the hold: dropped
    holdingAudioDuplicates.push_back(HoldRoutine{aID});
    if (!fxMuted_) audio_->playEffect(ADR_AudiosResID[static_cast<size_t>(aID)], 1.0f);
}

bool SoundManager::HoldRoutine::step(SoundManager& owner) {
    const float dt = engine::Time::unscaledDeltaTime();
    if (!started) {
        // Counted from this step, so the first step reads 0.
        started = true;
        elapsed = -dt;
    }
    elapsed += dt;
    // With steps of 0.02 s, elapsed reads 0, 0.02, 0.04 and 0.06, so the fourth step releases the
    // id.
    if (elapsed >= kHoldingPeriod) {
        owner.holdingAudioID.erase(id);
        return false;
    }
    return true;
}

void SoundManager::update() {
    lazyRemoveUpdateHoldingAudioDuplicates.clear();
    for (size_t i = 0; i < holdingAudioDuplicates.size(); ++i)
        if (!holdingAudioDuplicates[i].step(*this)) lazyRemoveUpdateHoldingAudioDuplicates.push_back(i);
    // Indices were collected in ascending order and are erased from the back, so earlier ones stay
    // valid: with 1 and 3 finished, erasing 1 first would move entry 3 to position 2.
    for (auto it = lazyRemoveUpdateHoldingAudioDuplicates.rbegin();
         it != lazyRemoveUpdateHoldingAudioDuplicates.rend(); ++it)
        holdingAudioDuplicates.erase(holdingAudioDuplicates.begin() + static_cast<std::ptrdiff_t>(*it));
}

void SoundManager::EnableBGM(bool value) {
    audio_->setMusicMuted(!value);
}

void SoundManager::EnableSFX(bool value) {
    if (value) {
        audio_->resumeAllEffects();
    } else {
        audio_->pauseAllEffects();
    }
    fxMuted_ = !value;
}

void SoundManager::PlayBGM(int aID) {
    if (aID < 0 || aID >= static_cast<int>(BGMAudioDatas.size())) {
        engine::logError("SoundManager: no music id ", aID);
        return;
    }
    audio_->playMusic(BGMAudioDatas[static_cast<size_t>(aID)]);
}

void SoundManager::StopBGM() {
    audio_->stopMusic();
}

void SoundManager::SetBGMVolume(float volume) {
    audio_->setMusicVolume(volume);
}

float SoundManager::GetSFXDuration(int aID) const {
    if (aID < 0 || aID >= static_cast<int>(AudioDurations.size())) return 0;
    return AudioDurations[static_cast<size_t>(aID)];
}

void SoundManager::OnApplicationPause(bool paused) {
    // While effects are off their voices are already paused, and returning to the application must
    // not resume them.
    if (fxMuted_) return;
    if (paused) {
        audio_->pauseAllEffects();
    } else {
        audio_->resumeAllEffects();
    }
}

void PlayAudioSimple::onEnable() {
    // Instance does not create a manager, so one must already exist when this object is enabled.
    SoundManager::Instance()->PlaySFX(AudioIndex, 1.0f);
}

void PlayAudioSimple::visitFields(engine::FieldVisitor& v) {
    v.field("AudioIndex", AudioIndex);
}
