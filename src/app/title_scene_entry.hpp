#pragma once
// The title scene's entry: brings the application object up when woken, then its start routine boots
// the game one step per frame, loads the main scene, hands over to the scene flow and fades out.
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

// The boot's steps, one per frame; the promotion banner is the last before the wait for the main scene.
enum class BootStep {
    None,
    Settings,
    GamesService,
    Promotion,
    AdRequest,
    SecondAdNetwork,
    Ads,
    Purchases,
    CrashAnalytics,
    Reminders,
    PromotionBanner
};

// What the boot's steps ask of the game (Upward<TitleBootServices>): each step has its service made as
// it is reached; the game owns them. Unconnected, nothing is made.
class TitleBootServices {
public:
    virtual ~TitleBootServices() = default;
    virtual void MakePromotion() {}
    virtual void MakeAds() {}
    virtual void MakePurchases() {}
    virtual void MakeReminders() {}
    virtual void MakeBanners() {}
    // The scene flow, as the menu or the first play is entered.
    virtual void MakeSceneFlow() {}
};

class TitleSceneEntry : public engine::Component {
public:
    static constexpr float kMinTitleSeconds = 2.0f;
    static constexpr float kFadeSeconds = 0.334f;
    static constexpr const char* kMainSceneName = "main";  // assets/ui/scenes/main.json

    engine::Ref<engine::ui::CanvasGroup> TheCanvasGroup;

    // Real time since start-up when the intro sound played; negative before.
    double IntroSoundTime() const { return t0_; }
    // The same for the running title, or of the last one; negative before any intro.
    static double LastIntroSoundTime();
    bool IsFirstRun() const { return isFirstRun_; }
    bool BootDone() const { return done_; }
    BootStep LastBootStep() const { return step_; }

    void awake() override;
    void start() override;
    void visitFields(engine::FieldVisitor& v) override;

    // The first-run steps after the main scene is up: mark, report level 0, log, show, start stage 0.
    static void DoFirstRunStart();
    // Its two halves: mark the first run done, report level 0 and log it; then show the main canvases
    // and start stage 0 (the terms popup runs the second a frame after the first).
    static void ReportFirstRun();
    static void EnterFirstRunGame();

private:
    engine::Routine etorBoot();

    double t0_ = -1;
    bool isFirstRun_ = false;
    bool done_ = false;
    BootStep step_ = BootStep::None;
};

