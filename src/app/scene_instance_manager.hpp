#pragma once
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "data/packed_records.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/auto_effects.hpp"
#include "foundation/board_effect_pools.hpp"
#include "foundation/board_scene.hpp"
#include "foundation/popup.hpp"
#include "foundation/ui_panel.hpp"

// An object pool described in the scene: the template it makes, where idle members wait and how many are
// made at once. The registry builds the pool when it wakes.
struct ScenePool {
    std::string templateName;
    engine::Ref<engine::GameObject> root;
    int prewarm = 0;
    std::unique_ptr<engine::ObjectPool> pool;

    engine::ObjectPool* get() const { return pool.get(); }
    engine::ObjectPool* operator->() const { return pool.get(); }
    explicit operator bool() const { return pool != nullptr; }
};

class SceneInstanceManager;

// One layer's part of the registry: that layer's screens and scene objects by their own types, read from
// the registry's fields in the scene. Each layer adds its part's type when it registers its components;
// every registry then makes one part of each type and wakes them after itself.
class SceneInstancePart {
public:
    virtual ~SceneInstancePart() = default;
    virtual void visitFields(engine::FieldVisitor& v) = 0;
    // The registry woke: the part enters here the screens the app opens by their base types.
    virtual void Woke(SceneInstanceManager& registry) = 0;
};

// The main scene's registry: references, set in the scene, to every screen, popup, pool, camera, canvas
// and anchor that code elsewhere reaches. Code never searches the scene; it goes through Instance().
// This part holds what the app itself works with; play and the meta screens hold theirs, typed, in their
// own parts (StageSceneInstances, MetaSceneInstances), which enter here by base type the screens the app
// opens and those a lower layer opens across layers.
class SceneInstanceManager : public engine::Component {
public:
    static constexpr float ReferenceCameraSize = 6.4f;
    using PartMaker = std::unique_ptr<SceneInstancePart> (*)();

    SceneInstanceManager();
    ~SceneInstanceManager() override;

    // A layer's part type; registries made from now on hold one. Adding a maker twice adds it once.
    static void AddPartType(PartMaker make);

    // The registered registry, or none before the main scene has loaded. Never creates one.
    static SceneInstanceManager* Instance();
    static bool IsInstanceValid() { return Instance() != nullptr; }
    // min(1, layout width / 720) with the layout 1280 high: below 1 on screens narrower than 9:16.
    static float PreferWidthScaleFor(int pixelWidth, int pixelHeight);

    engine::Ref<engine::ui::RectTransform> PopupRootRTTrans;
    engine::Ref<engine::ui::RectTransform> PreventEmptyTrans;

    // Entered by the layers' parts when the registry wakes.
    engine::Ref<UIPanel> TheUIMainMenuPanel, TheUIGameMainPanel;
    engine::Ref<UIPopupPanel> TheUIShopPopupPanel, TheUIExitPanel, TheUIRatingPanel, TheUIDailyRewardPanel,
        TheUIRestorePurchasePanel, TheUISubscriptionVIPPanel, TheUITermsPanel, TheUIGameResultSuccessPanel,
        TheUIGameResultFailurePanel, TheUIGameInfinityResultPanel;

    ScenePool UserRewardPool;
    engine::Ref<engine::GameObject> UserRewardRoot;
    // Takes a reward icon from UserRewardPool at `from` under UserRewardRoot and flies it to `to`; it
    // goes back to the pool on arrival. False (logged) when the scene has no reward pool.
    bool FlyUserReward(engine::Vec3 from, engine::Vec3 to, std::optional<PackedUnifiedInventoryItem> item,
                       std::function<void()> onComplete);
    // Hands the sprite `iconPath` (a name under sprites/, e.g. "item/all_half") to `onLoaded` on a later
    // frame, or an empty name when there is no such sprite. Nothing is handed once the registry is gone.
    void LoadResourceIconAsync(const std::string& iconPath, std::function<void(const std::string& sprite)> onLoaded);
    ScenePool GetRewardInfoItemPool;
    engine::Ref<engine::ui::RectTransform> GetRewardInfoItemRoot;
    ScenePool UICommonNotificationPool;
    engine::Ref<engine::ui::RectTransform> UICommonNotificationRoot;

    engine::Ref<engine::Camera> CacheCam, TutorialMaskCam;
    engine::Ref<engine::ui::RectTransform> MainScreenRectFrame, GameScreenRectFrame;
    engine::Ref<engine::ui::Canvas> MainCanvas, MyGoldCanvas, StageSelectCanvas;

    ScenePool ItemFirstChancePool;

    // What the board works with, read straight from the scene (the balls' and bricks' parents, the
    // launch marker, the warning, the bricks' origin, the coin counter, the iron block) and, once the
    // pools are built, the ball pool and the effect pools. Play hands it to the board as it is.
    BoardScene Board;
    engine::Ref<engine::Camera> TheCamera;
    ScenePool ObjectBallPool, ScoreTextPool;
    // Where the board's effect pools, built from BoardEffectTemplates() when the registry wakes, keep
    // their idle members.
    engine::Ref<engine::GameObject> EffectPoolsRoot;

    // Switches the three main canvases on (the boot, once the title is done; the terms once accepted).
    void OnReadyMainScene();
    // The main camera's size for the screen as it is now (at wake, and after a resize).
    void FitCameraToScreen();

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    std::vector<std::unique_ptr<SceneInstancePart>> parts_;
    BoardEffectPools effectPools_;
    std::vector<ScenePool*> pools();
    void setCanvases(bool on);
    void handBoardItsPools();
};

// What every layer's part shares: the first one made is the one `Instance()` reaches (none before a scene
// with one has loaded; it goes with its registry), and `AddToRegistries()` (the layer's component
// registration) adds the type to every registry made from then on.
template <class Part>
class RegisteredSceneInstancePart : public SceneInstancePart {
public:
    static Part* Instance() { return static_cast<Part*>(registered_); }
    static void AddToRegistries() {
        SceneInstanceManager::AddPartType(
            []() -> std::unique_ptr<SceneInstancePart> { return std::make_unique<Part>(); });
    }

protected:
    RegisteredSceneInstancePart() {
        if (!registered_) registered_ = this;
    }
    ~RegisteredSceneInstancePart() override {
        if (registered_ == this) registered_ = nullptr;
    }

private:
    static inline RegisteredSceneInstancePart* registered_ = nullptr;
};
