/*
 * Boots the game from the title screen in one routine, etorBoot, which does a piece of service
 * set-up and then gives the frame back, so the title keeps running. The real time stored with the
 * intro sound is the clock for the shortest time the title stays up. Once the main scene has
 * loaded beside the title, a mark in the user data decides between the first-run path, which ends
 * in a Game message to the scene flow, and the menu path, which ends in a Main message. The title
 * then fades and unloads its own scene.
 */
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
#include "foundation/localize_text.hpp"
#include "foundation/upward.hpp"
#include "foundation/sound_manager.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/analytics/flurry_manager.hpp"
#include "services/cloud/gpgs_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "services/reminders/local_push_manager.hpp"

namespace {

constexpr int kTitleCISound = 20;
double g_lastIntroSoundTime = -1;

TitleBootServices& boot() {
    return Upward<TitleBootServices>::Get();
}

}  // namespace

double TitleSceneEntry::LastIntroSoundTime() {
    return g_lastIntroSoundTime;
}

void TitleSceneEntry::visitFields(engine::FieldVisitor& v) {
    v.field("TheCanvasGroup", TheCanvasGroup);
}

void TitleSceneEntry::awake() {
    // A title that runs again must not report the previous title's intro; -1 stands until
    // playIntroSound stores a new time.
    g_lastIntroSoundTime = -1;
    // The card's texts enabled before the player's language was known.
    LocalizeTMText::LocalizeChanged();
}

void TitleSceneEntry::start() {
    engine::startRoutine(gameObject(), etorBoot());
}

void TitleSceneEntry::DoFirstRunStart() {
    ReportFirstRun();
    EnterFirstRunGame();
}

void TitleSceneEntry::ReportFirstRun() {
    if (!UserData::IsInstanceNull()) {
        auto* u = UserData::Instance();
        // The mark is set before the report is sent, and the report's callback only logs, so a
        // failed report does not make the player a first-run player again.
        u->SetLogQuantity(Constant::InventoryItemLogID_SendFirstUserStage0, 1);
        {
            LevelReport r;
            r.BundleID = engine::DeviceIdentity::shared().appId();
            const auto& personal = u->ThePackedUserData().ThePackedUserPersonalData;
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
}

void TitleSceneEntry::EnterFirstRunGame() {
    if (auto* reg = SceneInstanceManager::Instance()) reg->OnReadyMainScene();
    SceneChangeStateMessage msg;
    msg.TheSceneState = SceneState::Game;
    msg.IntValue = 0;
    msg.IsFirstGameUser = true;
    boot().MakeSceneFlow();
    SceneStateManager::Instance()->SendMessage(msg);
}

namespace {

void applyStoredSoundSettings() {
    if (UserData::IsInstanceNull()) return;
    auto* u = UserData::Instance();
    u->SetIsBGM(u->IsBGM());
    u->SetIsSFX(u->IsSFX());
}

// The intro sound, from when the title's time is counted; answers that moment.
double playIntroSound() {
    auto* sound = SoundManager::Instance();
    sound->audio().resumeAllEffects();
    const double t0 = engine::Time::realtimeSinceStartup();
    g_lastIntroSoundTime = t0;
    sound->PlaySFX(kTitleCISound);
    sound->audio().resumeAllEffects();
    return t0;
}

// Reminders of the last run go; a player who allows them gets the next seven days.
void scheduleReminders() {
    boot().MakeReminders();
    auto* reminders = LocalPushManager::Instance();
    // Clearing comes before SetPush, or the reminders just set would be lost. It also runs with
    // alarms off, so a player who turned them off keeps none from earlier.
    reminders->ClearShowing();
    reminders->ClearAll();
    if (!UserData::IsInstanceNull() && UserData::Instance()->IsAlarm()) reminders->SetPush();
}

bool isFirstRunPlayer() {
    // A missing quantity counts as 0 and so as a first run; once ReportFirstRun has stored 1, this
    // answers false. Without user data the answer is false too, which leads to the menu.
    return !UserData::IsInstanceNull() &&
           UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_SendFirstUserStage0).value_or(0) == 0;
}

void enterMainMenu() {
    if (auto* reg = SceneInstanceManager::Instance()) reg->OnReadyMainScene();
    SceneChangeStateMessage msg;
    msg.TheSceneState = SceneState::Main;
    boot().MakeSceneFlow();
    SceneStateManager::Instance()->SendMessage(msg);
}

// The first run plays stage 0 at once; in Korea the terms come first, and accepting them starts it.
void startFirstRun() {
    BannerManager::Instance()->RequestBannerInternal();
    if (ApplicationManager::Instance()->GetCountryCode() != "KR") {
        TitleSceneEntry::DoFirstRunStart();
        return;
    }
    auto* reg = SceneInstanceManager::Instance();
    auto* terms = reg ? reg->TheUITermsPanel.get() : nullptr;
    if (!terms) return;  // no main scene: its load failure is logged above
    terms->gameObject()->setActive(true);
    terms->Open();
}

}  // namespace

engine::Routine TitleSceneEntry::etorBoot() {
    co_await engine::nextFrame();

    applyStoredSoundSettings();
    // step_ moves on only after a step's calls have returned, so LastBootStep() names the last
    // step finished, not the one in progress.
    step_ = BootStep::Settings;
    co_await engine::nextFrame();

    t0_ = playIntroSound();
    GpgsManager::Init();
    step_ = BootStep::GamesService;
    co_await engine::nextFrame();

    boot().MakePromotion();
    LumeoManager::Instance()->Init();
    step_ = BootStep::Promotion;
    co_await engine::nextFrame();
    boot().MakeAds();
    AdsManager::Instance().BuildMediationRequest();
    step_ = BootStep::AdRequest;
    co_await engine::nextFrame();
    AdsManager::Instance().InitSecondNetwork();
    step_ = BootStep::SecondAdNetwork;
    co_await engine::nextFrame();
    AdsManager::Instance().Init();
    step_ = BootStep::Ads;
    co_await engine::nextFrame();
    boot().MakePurchases();
    IAPListenerManager::Instance()->Init();
    step_ = BootStep::Purchases;
    co_await engine::nextFrame();

    // There is no time limit: the boot stays at Purchases until the tables are loaded, and
    // everything below can count on them.
    while (!DataManager::IsAsyncLoadCompleted())
        co_await engine::nextFrame();
    FlurryManager::Init();
    step_ = BootStep::CrashAnalytics;
    co_await engine::nextFrame();

    scheduleReminders();
    step_ = BootStep::Reminders;
    co_await engine::nextFrame();

    ApplicationManager::Instance()->StartAnalyticsDependencyCheck();
    boot().MakeBanners();
    BannerManager::Instance()->GetNextBanner();
    step_ = BootStep::PromotionBanner;
    // Read before startFirstRun can set the mark, and kept, since asking again afterwards would
    // give false.
    isFirstRun_ = isFirstRunPlayer();
    engine::Scene* titleScene = gameObject()->scene();

    // Only the rest of the two seconds is waited: with 1.4 s gone since the intro sound, 0.6 s
    // remain, and with 2.5 s gone the loop is skipped.
    while (engine::Time::realtimeSinceStartup() - t0_ < kMinTitleSeconds)
        co_await engine::nextFrame();
    auto& scenes = engine::Engine::get().scenes();
    auto load = scenes.loadAdditiveAsync(kMainSceneName);
    // The load is looked at about every 0.334 s, so one that takes 0.4 s is noticed at about 0.67
    // s.
    while (!load->done)
        co_await engine::waitSeconds(kFadeSeconds);
    co_await engine::nextFrame();

    if (load->scene) {
        scenes.setActiveScene(load->scene);
    } else {
        engine::logError("TitleSceneEntry: the main scene did not load");
    }
    if (isFirstRun_)
        startFirstRun();
    else
        enterMainMenu();

    auto* group = TheCanvasGroup.get();
    if (group) group->alpha = 1;
    float timer = 0;
    for (;;) {
        co_await engine::nextFrame();
        timer += engine::Time::deltaTime();
        // The group is fetched again after each frame, as it may have gone while the routine was
        // suspended.
        group = TheCanvasGroup.get();
        // Halfway, at 0.167 s, alpha is 1 - 0.167 / 0.334 = 0.5. The last frame sets 0 outright,
        // because timer can pass kFadeSeconds and the formula would go negative.
        if (timer >= kFadeSeconds) {
            if (group) group->alpha = 0;
            break;
        }
        if (group) group->alpha = 1 - timer / kFadeSeconds;
    }
    done_ = true;
    // The unload comes last because this component belongs to the scene being unloaded; done_ is
    // set before it for the same reason.
    if (titleScene) scenes.unload(titleScene);
}
