#pragma once
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "board/game_manager_port.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "foundation/auto_effects.hpp"
#include "foundation/listening.hpp"
#include "foundation/popup.hpp"
#include "foundation/ui_panel.hpp"

class UIGameItemPurchasePanel;

// Switches the emission of every system of a set.
void SetEmission(ParticleSystemSet& set, bool on);

// One item button of the display.
struct UIGameMainItemUseItemAsset {
    engine::Ref<engine::ui::Image> IconImage;
    engine::Ref<engine::ui::Text> QuantityText;
    engine::Ref<engine::ui::Button> UseBtn;
};

// The in-game heads-up display of both modes: stage number, score bar with three stars, infinity
// score and turn, ball-count label, item buttons, mana gauge, speed-up banner, the aiming and
// shooting control groups, and the buttons of play (items, first chance, impact ball, undo, gather,
// gold, ball change, pause). Every widget is set in the scene; a missing one is skipped.
class UIGameMainPanel : public UIPanel, public GameHudPort {
public:
    static constexpr int kItemCount = 4;

    engine::Ref<engine::ui::Text> StageText;
    engine::Ref<UIGameItemPurchasePanel> TheUIGameItemPurchasePanel;
    engine::Ref<UIPopupPanel> TheUIGameLastChancePanel, TheUIGameItemHelpPanel, TheUIGameSkillHelpPanel,
        TheUIGameIntroHelpPanel, TheUIGamePreviewPanel;
    std::vector<engine::Ref<engine::GameObject>> InfinityModeRTTrans, NormalModeRTTrans;
    engine::Ref<engine::ui::Text> InfinityModeScoreText, InfinityModeBestScoreText, InfinityModeTurnText;
    std::vector<engine::Ref<engine::Animator>> ScorePopByModeAnims;
    engine::Ref<engine::ui::Text> ScoreText;
    engine::Ref<engine::ui::Slider> ScoreBarSlider;
    std::vector<engine::Ref<engine::Animator>> ScoreStarShinys;
    std::vector<engine::Ref<engine::GameObject>> ScoreStarPositioningEffs;
    std::vector<engine::Ref<engine::Animator>> ScoreStarAnims;
    std::vector<engine::Ref<engine::Animator>> StageTextByModeAnims;
    engine::Ref<engine::ui::Button> BallChangeBtn, PauseBtn, GatherBtn;
    engine::Ref<engine::ui::Image> ItemActionFrameImg, ItemActionIconImg;
    engine::Ref<engine::GameObject> ItemActionOrigin;
    engine::Ref<engine::Animator> BallSpeedUpAnim, UndoTurnItemAnim;
    engine::Ref<engine::Animator> UIGatherGroupAnim, UIShootingGroupAnim, UIShootingItemGroupAnim;
    engine::Ref<engine::ui::CanvasGroup> UIGatherCanvasGroup, UIShootingCanvasGroup;
    engine::Ref<engine::ui::Text> GoldText;
    engine::Ref<engine::ui::Image> GoldIconImage;
    engine::Ref<engine::Animator> MyGoldAnimator;
    engine::Ref<engine::ui::Button> GoldBtn;
    engine::Ref<engine::ui::Canvas> GoldBtnCanvas;
    std::array<UIGameMainItemUseItemAsset, kItemCount> TheUIGameMainItemUseItemAssets;
    engine::Ref<engine::ui::Button> FirstChanceBtn;
    engine::Ref<engine::ui::Button> UndoTurnBtn;
    engine::Ref<engine::Animator> UndoTurnIconAnim;
    engine::Ref<engine::ui::Text> UndoTurnBtnPriceText;
    engine::Ref<engine::ui::Image> UndoTurnBtnFilter;
    engine::Ref<engine::GameObject> EffChargeDestroyer;
    engine::Ref<engine::Animator> ManaChargingAnim;
    engine::Ref<engine::ui::Image> ManaChargingImg, ManaChargingFillImg;
    engine::Ref<engine::ui::Button> ImpactBallBtn;
    // The world-space ball-count label at the launch point, its anchor and the launch marker.
    engine::Ref<engine::TextRenderer> BallCountLabel;
    engine::Ref<engine::SpriteRenderer> BallOriginMarker;

    // ---- what tests and the developer dump read
    int LastRankCount() const { return _lastRankCount; }
    float TargetScoreBarValue() const { return _targetScoreBarValue; }
    // Stars the display has lit (On) and not put out (OffForce) since.
    const std::array<bool, 3>& LitStars() const { return litStars_; }
    float ManaFill() const { return ManaChargingFillImg ? ManaChargingFillImg->fillAmount : manaFill_; }
    bool FirstChanceShown() const { return shown(FirstChanceBtn.get()); }
    bool SpeedUpShown() const { return BallSpeedUpAnim && BallSpeedUpAnim->gameObject()->activeSelf(); }
    int ShownItemButtons() const;

    // ---- display (the panel's own life and the world's calls)
    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void UpdateText();
    void ResetScoreStarRank();
    // Shows the score the world gives: the number, the bar and the stars it earns.
    void UpdateScore(int score) override;
    void OnAllBallReady(int turnCount);
    void OnShootingBall();
    void OnChargeMana();
    // Puts the gauge at a mana count at once (the undo hands mana back).
    void SetManaFillNow(int mana);
    void DoGameSpeedAutoUp(bool needStop) override;
    void OnReturnBallFirstTouch() override;
    void OnReturnBallCommon() override;
    void PopBallCount() override;
    void DoShowHideLowerUI(engine::Animator* hideAnim, engine::Animator* showAnim, bool needScoreAnim);
    void UpdateGameItemInfo(int index);
    void OverayGoldBtn(bool isOverlay, bool needButton);
    engine::GameObject* RoutineHost() override { return gameObject(); }
    void WorldConnected(KLWorld* world) override { world_ = world; }
    // The world of the play shown, handed over when the controller connects it; none before.
    KLWorld* World() const { return world_; }

    // ---- actions
    void OnClickItemUseBtn(int index);
    void OnClickFirstChanceBtn();
    void OnClickImpactBallBtn();
    void OnClickUndoTurnBtn();
    void UpdateUndoTurnBtnState();
    void DoItemUndoTurn(bool needStop);
    void ExecItemActionDirector(const std::string& icon, engine::Color iconColor, engine::Vec3 fromPoint,
                                float fromScale, std::function<bool()> onComplete);
    void OnClickGatherBtn();
    void OnClickGoldBtn();
    void OnClickBallChangeBtn();
    void OnClickPauseBtn();
    // The app went to the background (true) or came back.
    void OnApplicationPause(bool pause);

    void awake() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;
    void visitFields(engine::FieldVisitor& v) override;

    // Where a rectangle sits in its parent.
    struct FrameRect {
        engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };

    // Item inventory entry "ITM001".."ITM004" of a button index (others read "ITM001").
    static std::string_view ItemID(int index);

private:
    KLWorld* world_ = nullptr;
    void OpenInfinityMode();
    void OpenNormalMode();
    void ShowStage1Hint();
    static bool shown(engine::ui::Button* b) { return b && b->gameObject()->activeSelf(); }
    static void show(engine::Component* c, bool on) {
        if (c) c->gameObject()->setActive(on);
    }
    void ShowItemButtons(bool on);
    void SetItemInteractable(int index, bool on);
    void LightStar(int k, float delay);
    void StarOff(int k);
    engine::Routine etorChangeScoreStarRank(int k, float delay);
    engine::Routine etorFillChargeMana(float target, float period);
    engine::Routine etorGameSpeedAutoUp();
    engine::Routine etorReturnBallDirector();
    engine::Routine etorShowHideLowerUI(engine::Ref<engine::Animator> hideAnim,
                                        engine::Ref<engine::Animator> showAnim, bool needScoreAnim);
    engine::Routine etorItemActionDirector(engine::Vec3 from, engine::Color color,
                                           std::function<bool()> done);
    engine::Routine etorItemUndoTurn();
    void Restart(engine::RoutineId& id, engine::Routine r);
    void Stop(engine::RoutineId& id);
    int Mode() const;
    void PlaySFX(int id);

    // The ball count's side of the launch marker.
    void PlaceBallCountLabel(bool leftOfMarker);

    int _lastRankCount = 0;
    bool _openFirstAllBallReady = false;
    engine::Color _undoBtnFilterColor{0, 0, 0, 1};
    float _targetScoreBarValue = 0;
    float _scoreBarVelocity = 0;
    float scoreBarValue_ = 0;
    float manaFill_ = 0;
    engine::Vec2 _leftBallOriginTMTextPivot{0, 0.5f}, _rightBallOriginTMTextPivot{1, 0.5f};
    engine::RoutineId _crtGameSpeedAutoUp = 0, _crtItemUndoTurn = 0, _crtItemActionDirector = 0,
                      _crtReturnBallDirector = 0, _crtShowHideLowerUI = 0, _crtFillChargeMana = 0;
    std::array<bool, 3> litStars_{false, false, false};
    std::vector<engine::ListenerToken> buttonTokens_;
    // The gold counter follows the store's gold; a fly-out's gain shows when its icons land.
    Listening storeChanges_;
    std::vector<engine::Ref<engine::ui::Button>> boundButtons_;
    engine::ListenerToken pauseToken_ = 0;
    bool pauseHooked_ = false;
    // Blocker requests held by delayed calls (intro help, first-chance reward); dropped if the panel goes.
    int heldBlocks_ = 0;
    void HoldBlock();
    void DropBlock();
    // A pause that stepped aside for the blocker, to open again once the blocker drops.
    bool pausePending_ = false;
    void KeepPauseOperable();
    bool FirstChanceUnused() const;
    // The gold counter sits in the display's frame while the display is open.
    void FollowFrame();
    void ReleaseFrame();
    engine::ui::RectTransform* GoldFrame() const;
    std::optional<FrameRect> menuGoldFrame_;
};
