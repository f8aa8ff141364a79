#include "app/title_scene_entry.hpp"

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/device_identity.hpp"
#include "engine/platform/analytics_stand_in.hpp"
#include "engine/platform/notifications_stand_in.hpp"
#include "foundation/sound_manager.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/service_settings.hpp"

namespace {

constexpr int kTitleCISound = 20;
constexpr int32_t kEnglish = 10;
double g_lastIntroSoundTime = -1;

}  // namespace

std::string LocalizedText(const std::string& key) {
    if (DataManager::IsInstanceNull()) return key;
    const auto& dict = DataManager::Instance()->RawLocalizationDataCollection.LocalizationDataDict;
    if (!dict) return key;
    auto it = dict->find(key);
    if (it == dict->end() || !it->second || !it->second->Text) return key;
    const auto& texts = *it->second->Text;
    const int32_t language = UserData::IsInstanceNull() ? kEnglish : UserData::Instance()->LastLanguage();
    for (int32_t lang : {language, kEnglish}) {
        auto t = texts.find(static_cast<SystemLanguage>(lang));
        if (t != texts.end() && t->second && !t->second->empty()) return *t->second;
    }
    return key;
}

double TitleSceneEntry::LastIntroSoundTime() {
    return g_lastIntroSoundTime;
}

void TitleSceneEntry::visitFields(engine::FieldVisitor& v) {
    v.field("TheCanvasGroup", TheCanvasGroup);
    v.field("TheTitleText", TheTitleText);
    v.field("TitleTextKey", TitleTextKey);
}

void TitleSceneEntry::awake() {
    g_lastIntroSoundTime = -1;
    ApplicationManager::Initialize();
    if (auto* text = TheTitleText.get()) text->text = LocalizedText(TitleTextKey);
}

void TitleSceneEntry::start() {
    engine::startRoutine(gameObject(), etorBoot());
}

void TitleSceneEntry::DoFirstRunStart() {
    if (!UserData::IsInstanceNull()) {
        auto* u = UserData::Instance();
        if (auto* log = u->FindLog(Constant::InventoryItemLogID_SendFirstUserStage0)) {
            log->Quantity = 1;
        } else {
            PackedUnifiedInventoryItem item;
            item.ItemType = UnifiedInventoryItemType::Log;
            item.ID = std::string(Constant::InventoryItemLogID_SendFirstUserStage0);
            item.Quantity = 1;
            u->InventoryList(UnifiedInventoryItemType::Log).push_back(item);
        }
        u->PropertyChanged();
        {
            LevelReport r;
            r.BundleID = engine::DeviceIdentity::shared().appId();
            const auto& personal = u->ThePackedUserData.ThePackedUserPersonalData;
            r.MUID = personal && personal->MUID() ? *personal->MUID() : std::string();
            r.Version = u->GetAppFullVersion();
            r.Level = 0;
            r.IsSuccess = true;
            r.Nation = ApplicationManager::Instance()->GetCountryCode();
            AccountManager::Instance().LevelSet(r, [](bool result) {
                engine::logInfo("AccountManager.LevelSet[SendFirstUserStage0] result: ",
                                result ? "True" : "False");
            });
        }
    }
    auto* app = ApplicationManager::Instance();
    app->StringMapLogEvent("GameEnd", {{"StageTotal_First", "0"}});
    app->FBaseLogEvent("GameEnd_StageTotalFirst", {{"Stage", std::string("0")}});
    if (auto* reg = SceneInstanceManager::Instance()) reg->OnReadyMainScene();
    SceneChangeStateMessage msg;
    msg.TheSceneState = SceneState::Game;
    msg.IntValue = 0;
    msg.IsFirstGameUser = true;
    SceneStateManager::Instance()->SendMessage(msg);
}

engine::Routine TitleSceneEntry::etorBoot() {
    co_await engine::nextFrame();

    if (!UserData::IsInstanceNull()) {
        auto* u = UserData::Instance();
        u->SetIsBGM(u->IsBGM());
        u->SetIsSFX(u->IsSFX());
    }
    step_ = BootStep::Settings;
    co_await engine::nextFrame();

    auto* sound = SoundManager::Instance();
    sound->audio().resumeAllEffects();
    t0_ = engine::Time::realtimeSinceStartup();
    g_lastIntroSoundTime = t0_;
    sound->PlaySFX(kTitleCISound);
    sound->audio().resumeAllEffects();
    // The games service (cloud save) signs in here once it exists.
    step_ = BootStep::GamesService;
    co_await engine::nextFrame();

    LumeoManager::Instance()->Init();
    step_ = BootStep::Promotion;
    co_await engine::nextFrame();
    // The ad request's targeting and the second ad network start here once they exist.
    step_ = BootStep::AdRequest;
    co_await engine::nextFrame();
    step_ = BootStep::SecondAdNetwork;
    co_await engine::nextFrame();
    AdsManager::Instance().Init();
    step_ = BootStep::Ads;
    co_await engine::nextFrame();
    // The purchase listener starts here once purchases exist.
    step_ = BootStep::Purchases;
    co_await engine::nextFrame();

    while (!DataManager::IsAsyncLoadCompleted)
        co_await engine::nextFrame();
    engine::StringMapAnalytics::shared().start(ServiceSettings().analyticsKey, true, false);
    step_ = BootStep::CrashAnalytics;
    co_await engine::nextFrame();

    // Reminders of the last run go; new ones are scheduled here (for players who allow them) once
    // reminders exist.
    auto& reminders = engine::NotificationsStandIn::shared();
    reminders.clearShown();
    reminders.cancelAll();
    step_ = BootStep::Reminders;
    co_await engine::nextFrame();

    ApplicationManager::Instance()->StartAnalyticsDependencyCheck();
    BannerManager::Instance()->GetNextBanner();
    step_ = BootStep::PromotionBanner;
    isFirstRun_ =
        !UserData::IsInstanceNull() &&
        UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_SendFirstUserStage0).value_or(0) ==
            0;
    engine::Scene* titleScene = gameObject()->scene();

    while (engine::Time::realtimeSinceStartup() - t0_ < kMinTitleSeconds)
        co_await engine::nextFrame();
    auto& scenes = engine::Engine::get().scenes();
    auto load = scenes.loadAdditiveAsync(kMainSceneName);
    while (!load->done)
        co_await engine::waitSeconds(kFadeSeconds);
    co_await engine::nextFrame();

    if (load->scene) {
        scenes.setActiveScene(load->scene);
    } else {
        engine::logError("TitleSceneEntry: the main scene did not load");
    }
    if (isFirstRun_) {
        BannerManager::Instance()->RequestBannerInternal();
        auto* reg = SceneInstanceManager::Instance();
        if (ApplicationManager::Instance()->GetCountryCode() != "KR") {
            DoFirstRunStart();
        } else if (reg && reg->TheUITermsPanel) {
            reg->TheUITermsPanel->gameObject()->setActive(true);
            reg->TheUITermsPanel->Open();
        } else {
            // Nothing is reported before the terms are accepted; the first run is offered again next start.
            engine::logError("TitleSceneEntry: no terms popup in the main scene");
            if (reg) reg->OnReadyMainScene();
            SceneChangeStateMessage msg;
            msg.TheSceneState = SceneState::Main;
            SceneStateManager::Instance()->SendMessage(msg);
        }
    } else {
        if (auto* reg = SceneInstanceManager::Instance()) reg->OnReadyMainScene();
        SceneChangeStateMessage msg;
        msg.TheSceneState = SceneState::Main;
        SceneStateManager::Instance()->SendMessage(msg);
    }

    auto* group = TheCanvasGroup.get();
    if (group) group->alpha = 1;
    float timer = 0;
    for (;;) {
        co_await engine::nextFrame();
        timer += engine::Time::deltaTime();
        group = TheCanvasGroup.get();
        if (timer >= kFadeSeconds) {
            if (group) group->alpha = 0;
            break;
        }
        if (group) group->alpha = 1 - timer / kFadeSeconds;
    }
    done_ = true;
    if (titleScene) scenes.unload(titleScene);
}
