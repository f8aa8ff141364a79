/*
 * Drives the in-game display through a play, from opening through aiming and shooting to closing.
 * OnCreate binds the buttons and Open resets the display for the current mode, after which
 * OnAllBallReady and OnShootingBall swap the shooting and gather groups as the turns go by. The
 * first OnAllBallReady after an Open is handled apart, through _openFirstAllBallReady, because the
 * shooting group is already in place. Animated steps run as routines whose ids are kept, so
 * starting one again cancels its earlier run. Holds on the shared blocker are counted here, so
 * that onDisable can give back whatever is still held.
 */
#include "stage/hud/ui_game_main_panel.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/tween.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/hud_common.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/popups/ui_game_preview_panel.hpp"
#include "stage/results/ui_game_result_failure_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/stage_inventory.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

using hud::inState;
using hud::trigger;

namespace {
// Activates the object before opening it, and ignores an unset panel, so callers can pass optional
// popups straight from their fields.
void openPopup(UIPopupPanel* p) {
    if (!p) return;
    p->gameObject()->setActive(true);
    p->Open();
}
// The blocker is shared through StageLinks, and OnApplicationPause reads its count back. Each
// raise therefore needs its own lowering; code in this panel that holds it across frames should go
// through HoldBlock and DropBlock.
void blocker(bool on) {
    StageLinks::Get().SetPreventEmpty(on);
}
}  // namespace

// Switches emission only and leaves the objects active. Unset roots and empty entries are skipped.
void SetEmission(ParticleSystemSet& set, bool on) {
    if (set.Root) set.Root->emissionEnabled = on;
    for (auto& p : set.Particles)
        if (p) p->emissionEnabled = on;
}

// Maps a button slot to its inventory id. Slot 0 and any slot outside 1 to 3 give the half-HP
// item, the same fallback UpdateGameItemInfo uses when it turns a bad index into 0.
std::string_view UIGameMainPanel::ItemID(int index) {
    switch (index) {
        case 1:
            return Constant::GameInvenItemID_RandomLaser;
        case 2:
            return Constant::GameInvenItemID_IronBlock;
        case 3:
            return Constant::GameInvenItemID_ThunderBolt;
        default:
            return Constant::GameInvenItemID_AllBlockHPHalf;
    }
}

// Both subscriptions capture this, so onDestroy has to end them before the panel is gone.
void UIGameMainPanel::awake() {
    UIPanel::awake();
    pauseToken_ = engine::Engine::get().applicationPause.add([this](bool p) { OnApplicationPause(p); });
    pauseHooked_ = true;
    storeChanges_.Listen(UserData::GoldChangedEvent(), [this](int64_t gold, GoldArrival arrival) {
        // Only gold that arrives at once is written here; for any other arrival this listener
        // leaves the label at its old number.
        if (arrival == GoldArrival::AtOnce && GoldText) GoldText->text = std::to_string(gold);
    });
}

// pauseHooked_ guards the removal, since without awake there is no valid pause token. Buttons are
// checked one by one because a button may be destroyed before the panel.
void UIGameMainPanel::onDestroy() {
    storeChanges_.Clear();
    if (pauseHooked_) engine::Engine::get().applicationPause.remove(pauseToken_);
    for (size_t i = 0; i < boundButtons_.size(); ++i)
        if (boundButtons_[i]) boundButtons_[i]->onClick.remove(buttonTokens_[i]);
}

// Counts this panel's own holds next to the shared blocker, so that onDisable knows how many to
// return.
void UIGameMainPanel::HoldBlock() {
    ++heldBlocks_;
    blocker(true);
}

// A drop without a matching hold does nothing. This keeps a late drop, coming after onDisable has
// already returned the holds, from lowering a hold that belongs to someone else.
void UIGameMainPanel::DropBlock() {
    if (heldBlocks_ <= 0) return;
    --heldBlocks_;
    blocker(false);
}

// With no user data loaded the chance counts as unused, so the offer then depends on the ad alone.
bool UIGameMainPanel::FirstChanceUnused() const {
    return UserData::IsInstanceNull() || !UserData::Instance()->LastPlayRecordInfo().UseFirstChance;
}

// Returns everything the panel holds on shared state, whichever way it was hidden. The ids are
// zeroed so that a later Stop or Restart does not try to stop a routine that has already ended.
void UIGameMainPanel::onDisable() {
    ReleaseFrame();
    pausePending_ = false;
    while (heldBlocks_ > 0)
        DropBlock();
    // Routines stop with the panel; their release guards lower the blocker.
    _crtGameSpeedAutoUp = _crtItemUndoTurn = _crtItemActionDirector = _crtReturnBallDirector =
        _crtShowHideLowerUI = _crtFillChargeMana = 0;
}

// Without a world this reports 0, the numbered-stage mode. The value also indexes
// StageTextByModeAnims, so callers compare it with the array's size first.
int UIGameMainPanel::Mode() const {
    KLWorld* w = World();
    return w ? static_cast<int>(w->LastGameModeType) : 0;
}

void UIGameMainPanel::PlaySFX(int id) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(id, 1);
}

// The id is taken by reference and identifies the one running copy: the old run is stopped before
// the new one starts. On an inactive panel nothing starts and the id stays 0, so work that must
// happen regardless should not be put in a routine.
void UIGameMainPanel::Restart(engine::RoutineId& id, engine::Routine r) {
    Stop(id);
    if (gameObject()->activeInHierarchy()) id = engine::startRoutine(gameObject(), std::move(r));
}

// Harmless to repeat, because an id of 0 means nothing is running.
void UIGameMainPanel::Stop(engine::RoutineId& id) {
    if (id) engine::stopRoutine(id);
    id = 0;
}

// ---------------------------------------------------------------- life

void UIGameMainPanel::OnCreate() {
    // Bound once: a second call first drops what the first bound.
    for (size_t i = 0; i < boundButtons_.size(); ++i)
        if (boundButtons_[i]) boundButtons_[i]->onClick.remove(buttonTokens_[i]);
    // The two lists are parallel, with token i belonging to button i, so they must be cleared and
    // filled together.
    boundButtons_.clear();
    buttonTokens_.clear();
    // An unset button adds to neither list, which keeps the indexes paired.
    auto bind = [this](engine::ui::Button* b, std::function<void()> fn) {
        if (!b) return;
        boundButtons_.emplace_back(b);
        buttonTokens_.push_back(b->onClick.add(std::move(fn)));
    };
    // The slot number is captured by value, so each button keeps its own index after the loop
    // ends.
    for (int i = 0; i < kItemCount; ++i)
        bind(TheUIGameMainItemUseItemAssets[i].UseBtn.get(), [this, i] { OnClickItemUseBtn(i); });
    bind(FirstChanceBtn.get(), [this] { OnClickFirstChanceBtn(); });
    bind(ImpactBallBtn.get(), [this] { OnClickImpactBallBtn(); });
    bind(UndoTurnBtn.get(), [this] { OnClickUndoTurnBtn(); });
    bind(GatherBtn.get(), [this] { OnClickGatherBtn(); });
    bind(GoldBtn.get(), [this] { OnClickGoldBtn(); });
    bind(BallChangeBtn.get(), [this] { OnClickBallChangeBtn(); });
    bind(PauseBtn.get(), [this] { OnClickPauseBtn(); });
    if (UndoTurnBtnPriceText) UndoTurnBtnPriceText->text = std::to_string(Constant::UndoTurnGoldQuantity);
    UIPanel::OnCreate();
}

// Resets the whole display for a new play. The order matters: the common defaults come first, then
// the mode's own opening overrides some of them, such as the first-chance button on the teaching
// stages or the mana fill in the endless mode.
void UIGameMainPanel::Open() {
    UIPanel::Open();
    FollowFrame();
    const int mode = Mode();
    show(BallSpeedUpAnim.get(), false);
    trigger(UIShootingGroupAnim.get(), "ShowForce");
    trigger(UIGatherGroupAnim.get(), "HideForce");
    trigger(UIShootingItemGroupAnim.get(), "ShowForce");
    // A mode without a header animator is skipped rather than read past the array's end.
    if (mode < static_cast<int>(StageTextByModeAnims.size()))
        trigger(StageTextByModeAnims[mode].get(), "Hide");
    for (auto& e : ScoreStarPositioningEffs)
        if (e) e->setActive(false);
    // Tells the next OnAllBallReady that it is the first of this play, so it does not swap from
    // the gather group, which was never shown.
    _openFirstAllBallReady = true;
    if (auto* reg = SceneInstanceManager::Instance(); reg && reg->Board.WarningRootTrans)
        reg->Board.WarningRootTrans->setActive(false);
    GameManager* gm = GameManager::Instance();
    const int mana = gm ? gm->ManaTotalCount : 0;
    // Mana carried into the play is shown through the normal charging path; with none, the fill is
    // set straight to 0.
    if (mana <= 0)
        SetManaFillNow(0);
    else
        OnChargeMana();
    show(ImpactBallBtn.get(), false);
    // The offer needs a loaded reward video as well as an unused chance. OnAllBallReady tests both
    // again at turn 0, since the video may have loaded or the chance been used in between.
    show(FirstChanceBtn.get(), AdsManager::Instance().IsRewardVideoLoaded() && FirstChanceUnused());
    for (auto& o : InfinityModeRTTrans)
        if (o) o->setActive(mode == 1);
    for (auto& o : NormalModeRTTrans)
        if (o) o->setActive(mode == 0);
    if (mode == 1)
        OpenInfinityMode();
    else
        OpenNormalMode();
    for (int i = 0; i < kItemCount; ++i)
        UpdateGameItemInfo(i);
    // Both starts reset the world's score before the display opens.
    UpdateScore(0);
    // Starts the label on the marker's right side; OnReturnBallFirstTouch picks the side again
    // when balls come back.
    PlaceBallCountLabel(false);
    // The canvas groups decide which half takes presses. Aiming comes first, so gathering is off
    // until OnShootingBall.
    if (UIGatherCanvasGroup) UIGatherCanvasGroup->interactable = false;
    if (UIShootingCanvasGroup) UIShootingCanvasGroup->interactable = true;
    if (GoldText) GoldText->text = std::to_string(StageInventory::Gold());
}

// The endless mode's score starts at 0 beside the best so far.
void UIGameMainPanel::OpenInfinityMode() {
    // Runs after Open's mana step and overrides it, so an endless play begins with an empty fill
    // even if mana was counted.
    SetManaFillNow(0);
    if (InfinityModeBestScoreText) {
        const int best = UserData::IsInstanceNull() ? 0 : UserData::Instance()->InfinityBest().BestScore;
        InfinityModeBestScoreText->text = std::to_string(best);
    }
    if (InfinityModeScoreText) InfinityModeScoreText->text = "0";
}

// A numbered stage: no items at first, the stage's help on the stages that teach, and the stage's stars.
void UIGameMainPanel::OpenNormalMode() {
    // Item buttons stay hidden until OnAllBallReady decides between them and the first-chance
    // offer.
    ShowItemButtons(false);
    KLWorld* w = World();
    const int dataIndex = w ? w->TheStageData.DataIndex : 0;
    auto* self = gameObject();
    // DataIndex counts from 0. The help popups open on the next frame, after Open has finished its
    // resets, and these stages withdraw the first-chance offer that Open may just have shown.
    if (dataIndex == 4) {
        engine::callNextFrame(self, [this] { openPopup(TheUIGameItemHelpPanel.get()); });
        show(FirstChanceBtn.get(), false);
    } else if (dataIndex == 2) {
        engine::callNextFrame(self, [this] { openPopup(TheUIGameSkillHelpPanel.get()); });
        show(FirstChanceBtn.get(), false);
    } else if (dataIndex == 0) {
        if (TheUIGameIntroHelpPanel) {
            // The blocker covers the one-second wait before the intro help. It also stops
            // OnApplicationPause from opening the pause popup in that time; if the panel is
            // disabled first, onDisable returns the hold.
            HoldBlock();
            engine::delayedCall(self, 1.0f, [this] {
                DropBlock();
                openPopup(TheUIGameIntroHelpPanel.get());
            });
        }
        ShowStage1Hint();
    } else if (w && w->LastStageClearRank <= 0 && UIGamePreviewPanel::HasLargeBrick(w->TheStageMapData)) {
        // A stage with bricks larger than a cell shows its whole map while its bricks fall in.
        engine::callNextFrame(self, [this] {
            // The field holds a general popup type, so the cast checks that it really is the
            // preview before its own methods are used.
            auto* preview = dynamic_cast<UIGamePreviewPanel*>(TheUIGamePreviewPanel.get());
            if (!preview) return;
            openPopup(preview);
            KLWorld* now = World();
            // The bricks may have settled before this deferred call. OnAllBallReady then found the
            // preview inactive and did not notify it, so the notice is delivered here; otherwise
            // the preview would keep waiting for it.
            if (!_openFirstAllBallReady && now && now->TheState == KLWorld::State::AllBallReady)
                preview->OnAllBlockReady();
        });
    }
    UpdateText();
    ResetScoreStarRank();
}

// The first stage's hint on the board: hidden at once, popped in a moment after the stage opens.
void UIGameMainPanel::ShowStage1Hint() {
    auto* play = StageSceneInstances::Instance();
    if (!play || !play->Stage1HelpTextAnim) return;
    // Refs are copied into the delayed call so it can test whether the hint still exists when it
    // runs.
    engine::Ref<engine::Animator> hint = play->Stage1HelpTextAnim;
    engine::Ref<engine::TextRenderer> text = play->Stage1HelpTextMesh;
    hint->gameObject()->setActive(false);
    engine::delayedCall(gameObject(), 0.334f, [hint, text] {
        if (!hint) return;
        hint->gameObject()->setActive(true);
        trigger(hint.get(), "Open");
        if (text) {
            text->alignment = engine::TextAlign::Center;
            text->pivot = {0.5f, 0.5f};
        }
    });
}

// Hides the parts that are not covered by the base class's Close, including the stage hint, which
// is reached through the scene's own instances. Deactivating the panel comes last, and the base
// class's result is passed back unchanged.
bool UIGameMainPanel::Close() {
    bool r = UIPanel::Close();
    for (auto& e : ScoreStarPositioningEffs)
        if (e) e->setActive(false);
    if (TheUIGameIntroHelpPanel && TheUIGameIntroHelpPanel->gameObject()->activeSelf())
        TheUIGameIntroHelpPanel->gameObject()->setActive(false);
    if (auto* play = StageSceneInstances::Instance(); play && play->Stage1HelpTextAnim)
        play->Stage1HelpTextAnim->gameObject()->setActive(false);
    gameObject()->setActive(false);
    return r;
}

// StageIndex counts from 0, so index 0 is shown as 1. The endless mode leaves this text alone.
void UIGameMainPanel::UpdateText() {
    GameManager* gm = GameManager::Instance();
    if (StageText && gm && Mode() == 0) StageText->text = std::to_string(gm->StageIndex + 1);
}

// ---------------------------------------------------------------- turn flow

int UIGameMainPanel::ShownItemButtons() const {
    int n = 0;
    for (auto& a : TheUIGameMainItemUseItemAssets)
        if (shown(a.UseBtn.get())) ++n;
    return n;
}

void UIGameMainPanel::ShowItemButtons(bool on) {
    for (auto& a : TheUIGameMainItemUseItemAssets)
        show(a.UseBtn.get(), on);
}

// The index is used unchecked and must lie between 0 and kItemCount - 1.
void UIGameMainPanel::SetItemInteractable(int index, bool on) {
    if (auto* b = TheUIGameMainItemUseItemAssets[index].UseBtn.get()) b->interactable = on;
}

// Starts the aiming half of a turn: restores the shooting controls, then settles which of the
// first-chance, impact-ball and item buttons are visible. turnCount counts from 0, so 0 means that
// no turn has been played yet.
void UIGameMainPanel::OnAllBallReady(int turnCount) {
    const int mode = Mode();
    if (_openFirstAllBallReady) {
        _openFirstAllBallReady = false;
        // The preview opened with the stage is told that the bricks are in place. If it is not
        // open yet, the deferred call in OpenNormalMode tells it instead.
        if (auto* preview = dynamic_cast<UIGamePreviewPanel*>(TheUIGamePreviewPanel.get());
            preview && preview->gameObject()->activeSelf())
            preview->OnAllBlockReady();
    } else {
        // The swap is told to leave the header alone, so the header is hidden directly below
        // instead of going through the routine's hide and show.
        DoShowHideLowerUI(UIGatherGroupAnim.get(), UIShootingGroupAnim.get(), false);
        if (mode < static_cast<int>(StageTextByModeAnims.size()))
            trigger(StageTextByModeAnims[mode].get(), "Hide");
    }
    KLWorld* w = World();
    // Slots 0 and 3 are usable only while some brick column still has HP, and never without a
    // world. Slot 2 does not depend on that and is always enabled here.
    const bool anyHP = w && !w->IsAllZeroHighestBrickVertHP();
    SetItemInteractable(2, true);
    SetItemInteractable(0, anyHP);
    SetItemInteractable(3, anyHP);
    if (BallChangeBtn) BallChangeBtn->interactable = true;
    // Shown counting from 1: a turnCount of 4 reads as turn 5.
    if (mode == 1 && InfinityModeTurnText) InfinityModeTurnText->text = std::to_string(turnCount + 1);
    if (UIGatherCanvasGroup) UIGatherCanvasGroup->interactable = false;
    if (UIShootingCanvasGroup) UIShootingCanvasGroup->interactable = true;
    // The offer stands only while this play's first chance is unused.
    const bool firstChanceUsed = !FirstChanceUnused();
    // On turn 0 the offer and the ordinary buttons exclude each other: while the offer stands, the
    // impact-ball and item buttons are hidden, and without it they are shown.
    if (turnCount == 0) {
        if (AdsManager::Instance().IsRewardVideoLoaded() && !firstChanceUsed) {
            show(ImpactBallBtn.get(), false);
            show(FirstChanceBtn.get(), true);
            ShowItemButtons(false);
        } else {
            show(ImpactBallBtn.get(), true);
            show(FirstChanceBtn.get(), false);
            ShowItemButtons(true);
        }
    } else {
        show(ImpactBallBtn.get(), true);
        // The items return only if the offer was still standing. On other turns their visibility
        // is left as it was, so a button hidden elsewhere does not reappear here.
        if (shown(FirstChanceBtn.get())) {
            show(FirstChanceBtn.get(), false);
            ShowItemButtons(true);
        }
    }
    // The teaching stages come last so that they override the choice above: their items are shown
    // and the offer is hidden even on turn 0 with a video loaded.
    if (mode == 0 && w) {
        if (w->TheStageData.DataIndex == 4) {
            ShowItemButtons(true);
            show(FirstChanceBtn.get(), false);
        } else if (w->TheStageData.DataIndex == 2) {
            show(ImpactBallBtn.get(), true);
            ShowItemButtons(true);
            show(FirstChanceBtn.get(), false);
        }
    }
    GameManager* gm = GameManager::Instance();
    if (BallCountLabel && gm) BallCountLabel->text = engine::cat("x", gm->BallCount);
}

// Starts the shooting half of a turn, the counterpart of OnAllBallReady: the gather group takes
// over, and ball changing and the aiming controls are locked until the balls are back.
void UIGameMainPanel::OnShootingBall() {
    if (auto* play = StageSceneInstances::Instance()) SetEmission(play->EffUseImpactBall, false);
    show(ImpactBallBtn.get(), true);
    DoShowHideLowerUI(UIShootingGroupAnim.get(), UIGatherGroupAnim.get(), true);
    UpdateUndoTurnBtnState();
    if (BallChangeBtn) BallChangeBtn->interactable = false;
    if (UIGatherCanvasGroup) UIGatherCanvasGroup->interactable = true;
    if (UIShootingCanvasGroup) UIShootingCanvasGroup->interactable = false;
    // This enables the component itself, which is separate from the interactable flag used for the
    // other buttons.
    if (UndoTurnBtn) UndoTurnBtn->setEnabled(true);
    KLWorld* w = World();
    GameManager* gm = GameManager::Instance();
    // TurnCount is still 0 during the first shot, so this part runs for the opening shot of a
    // numbered stage only.
    if (w && w->TurnCount == 0 && Mode() == 0) {
        auto* play = StageSceneInstances::Instance();
        if (w->TheStageData.DataIndex == 0 && play && play->Stage1HelpTextAnim) {
            engine::Ref<engine::Animator> hint = play->Stage1HelpTextAnim;
            trigger(hint.get(), "Close");
            // The trigger takes effect later than this call, so the wait gives the animator time
            // to enter Close. Testing the state straight away could find it not yet there.
            engine::delayedCall(gameObject(), 0.1f, [hint, this] {
                engine::startRoutine(
                    gameObject(),
                    pTween::While([hint] { return inState(hint.get(), "Base Layer.Close"); }, nullptr,
                                  [hint](float) {
                                      if (hint) hint->gameObject()->setActive(false);
                                  }));
            });
        }
        // On the first shot, mana already counted is shown again through the charging path.
        if (gm && gm->ManaTotalCount > 0) OnChargeMana();
    }
}

// Both directions share one id, so a new swap cancels an unfinished one, and the older swap can no
// longer show its group over the newer one.
void UIGameMainPanel::DoShowHideLowerUI(engine::Animator* hideAnim, engine::Animator* showAnim,
                                        bool needScoreAnim) {
    Restart(_crtShowHideLowerUI, etorShowHideLowerUI(hideAnim, showAnim, needScoreAnim));
}

// Plays the hide to its end before starting the show, so the two groups do not overlap. The
// animators are passed as Refs by value because the routine outlives the call that started it and
// they may be destroyed while it waits.
engine::Routine UIGameMainPanel::etorShowHideLowerUI(engine::Ref<engine::Animator> hideAnim,
                                                     engine::Ref<engine::Animator> showAnim,
                                                     bool needScoreAnim) {
    const int mode = Mode();
    engine::Animator* header =
        mode < static_cast<int>(StageTextByModeAnims.size()) ? StageTextByModeAnims[mode].get() : nullptr;
    trigger(hideAnim.get(), "Hide");
    if (needScoreAnim) trigger(header, "Hide");
    // A frame has to pass before the hide trigger shows up as a state; without it the loop below
    // could end at once. A missing or inactive animator is never in the state, so the wait cannot
    // hang on it.
    co_await engine::nextFrame();
    while (inState(hideAnim.get(), "Base Layer.Hide"))
        co_await engine::nextFrame();
    trigger(showAnim.get(), "Show");
    if (needScoreAnim) trigger(header, "Show");
}

// Clears any sign still showing in either case. Passing true ends there; passing false plays the
// sign again from its start.
void UIGameMainPanel::DoGameSpeedAutoUp(bool needStop) {
    Stop(_crtGameSpeedAutoUp);
    show(BallSpeedUpAnim.get(), false);
    if (!needStop) Restart(_crtGameSpeedAutoUp, etorGameSpeedAutoUp());
}

// The sign is shown before the trigger is sent, because an inactive animator takes none. It stays
// up for as long as its speed-up state lasts.
engine::Routine UIGameMainPanel::etorGameSpeedAutoUp() {
    show(BallSpeedUpAnim.get(), true);
    trigger(BallSpeedUpAnim.get(), "Open");
    co_await engine::nextFrame();
    while (inState(BallSpeedUpAnim.get(), "Base Layer.play_speedup"))
        co_await engine::nextFrame();
    show(BallSpeedUpAnim.get(), false);
}

// Measures how far the return point lies from the start of the bricks. At or beyond the constant's
// distance the label goes to the marker's left, otherwise to its right.
void UIGameMainPanel::OnReturnBallFirstTouch() {
    GameManager* gm = GameManager::Instance();
    if (!BallCountLabel || !gm) return;
    const float bricksX = gm->Board().BricksStartPoint.x;
    PlaceBallCountLabel(gm->BallReturnPoint.x - bricksX >= Constant::GameBallCountUIBoardOffsetX);
}

void UIGameMainPanel::PlaceBallCountLabel(bool leftOfMarker) {
    if (!BallCountLabel) return;
    // The pivot is switched together with the sign of x, so that the text grows away from the
    // marker on whichever side it stands.
    BallCountLabel->pivot = leftOfMarker ? _rightBallOriginTMTextPivot : _leftBallOriginTMTextPivot;
    // Near the right wall the label ends before the marker instead of starting after it, so a long
    // count stays on the board.
    auto& t = BallCountLabel->transform();
    engine::Vec3 at = t.localPosition();
    // Taking the absolute value first makes repeated calls harmless: 0.3 becomes -0.3 and stays
    // there on a second call, and a call with false brings back 0.3.
    at.x = leftOfMarker ? -std::abs(at.x) : std::abs(at.x);
    t.setLocalPosition(at);
}

void UIGameMainPanel::OnReturnBallCommon() {
    // A return during a running pop starts the pop over, so quick returns do not stack their
    // scales.
    Restart(_crtReturnBallDirector, etorReturnBallDirector());
}

// Pops the ball marker for 0.2 seconds, raised to the UI layer meanwhile.
engine::Routine UIGameMainPanel::etorReturnBallDirector() {
    engine::Ref<engine::SpriteRenderer> marker = BallOriginMarker;
    if (!marker) co_return;
    marker->sortingLayer = "UI";
    // The guard restores scale and layer however the routine ends, also when Restart or a disabled
    // panel cuts it short. Without it the marker could stay enlarged on the wrong layer.
    engine::ReleaseGuard rest([marker] {
        if (!marker) return;
        marker->transform().setLocalScale({1, 1, 1});
        marker->sortingLayer = "GameUI";
    });
    float elapsed = 0;
    while (elapsed < 0.2f) {
        const float u = elapsed / 0.2f;
        // A triangle that peaks halfway: scale 1 at the start, 1.35 at 0.05 s (u = 0.25), 1.7 at
        // 0.1 s, then back down to 1 at 0.2 s.
        const float s = 1 + 0.7f * (1 - std::fabs(1 - 2 * u));
        if (marker) marker->transform().setLocalScale({s, s, 1});
        co_await engine::nextFrame();
        elapsed += engine::Time::deltaTime();
    }
}

// Rereads the stored quantity, so it is to be called after the inventory changes. An index out of
// range refreshes slot 0.
void UIGameMainPanel::UpdateGameItemInfo(int index) {
    if (index < 0 || index >= kItemCount) index = 0;
    if (auto* t = TheUIGameMainItemUseItemAssets[index].QuantityText.get())
        t->text = std::to_string(StageInventory::ItemQuantity(ItemID(index)));
}

// The two flags are independent: the first picks the layer the gold button is drawn on, above the
// ordinary UI or within it, and the second decides whether the button is visible at all.
void UIGameMainPanel::OverayGoldBtn(bool isOverlay, bool needButton) {
    if (GoldBtnCanvas) {
        GoldBtnCanvas->sortingLayer = isOverlay ? "UI_Over" : "UI";
        GoldBtnCanvas->orderInLayer = 1;
    }
    show(GoldBtn.get(), needButton);
}

// ---------------------------------------------------------------- app pause

void UIGameMainPanel::OnApplicationPause(bool pause) {
    // Reacts only when the app is being paused while the panel is showing; the resume notice is
    // ignored. Each check below is a case in which the pause popup must not open on top of what is
    // already happening.
    if (!pause || !gameObject()->activeInHierarchy()) return;
    auto& links = StageLinks::Get();
    // A full-screen ad can itself pause the app, and that is not the player leaving.
    if (AdsManager::Instance().IsShowingAd()) return;
    // A raised blocker means that a sequence is in progress, such as the wait before the intro
    // help.
    if (links.PreventEmptyCount() > 0) return;
    // Tutorials are recognised by their object's name containing "tuto" in any letter case, so
    // renaming such an object changes whether the pause popup can interrupt it.
    for (auto& p : UIPopup::LastPopupStack()) {
        if (!p) continue;
        std::string name = p->gameObject()->name();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (name.find("tuto") != std::string::npos) return;
    }
    auto active = [](UIPopupPanel* p) { return p && p->gameObject()->activeSelf(); };
    if (active(TheUIGameLastChancePanel.get())) return;
    // The shop is a meta screen, known here by its base type.
    if (auto* reg = SceneInstanceManager::Instance(); reg && active(reg->TheUIShopPopupPanel.get())) return;
    // A play that has ended, or one already paused, shows one of these panels and needs no second
    // popup.
    if (auto* play = StageSceneInstances::Instance()) {
        for (UIPopupPanel* p : {static_cast<UIPopupPanel*>(play->TheUIGameResultSuccessPanel.get()),
                                static_cast<UIPopupPanel*>(play->TheUIGameResultFailurePanel.get()),
                                static_cast<UIPopupPanel*>(play->TheUIGameInfinityResultPanel.get()),
                                static_cast<UIPopupPanel*>(play->TheUIGamePausePopupPanel.get())})
            if (active(p)) return;
    }
    // Takes the same path as a press on the button, so both ways of pausing behave alike.
    OnClickPauseBtn();
}

// Hands each field to the visitor under a string key. A new Ref field has to be added here as well
// to be seen by the visitor.
void UIGameMainPanel::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("StageText", StageText);
    v.field("TheUIGameItemPurchasePanel", TheUIGameItemPurchasePanel);
    v.field("TheUIGameLastChancePanel", TheUIGameLastChancePanel);
    v.field("TheUIGameItemHelpPanel", TheUIGameItemHelpPanel);
    v.field("TheUIGameSkillHelpPanel", TheUIGameSkillHelpPanel);
    v.field("TheUIGameIntroHelpPanel", TheUIGameIntroHelpPanel);
    v.field("TheUIGamePreviewPanel", TheUIGamePreviewPanel);
    v.field("InfinityModeRTTrans", InfinityModeRTTrans);
    v.field("NormalModeRTTrans", NormalModeRTTrans);
    v.field("InfinityModeScoreText", InfinityModeScoreText);
    v.field("InfinityModeBestScoreText", InfinityModeBestScoreText);
    v.field("InfinityModeTurnText", InfinityModeTurnText);
    v.field("ScorePopByModeAnims", ScorePopByModeAnims);
    v.field("ScoreText", ScoreText);
    v.field("ScoreBarSlider", ScoreBarSlider);
    v.field("ScoreStarShinys", ScoreStarShinys);
    v.field("ScoreStarPositioningEffs", ScoreStarPositioningEffs);
    v.field("ScoreStarAnims", ScoreStarAnims);
    v.field("StageTextByModeAnims", StageTextByModeAnims);
    v.field("BallChangeBtn", BallChangeBtn);
    v.field("PauseBtn", PauseBtn);
    v.field("GatherBtn", GatherBtn);
    v.field("ItemActionFrameImg", ItemActionFrameImg);
    v.field("ItemActionIconImg", ItemActionIconImg);
    v.field("ItemActionOrigin", ItemActionOrigin);
    v.field("BallSpeedUpAnim", BallSpeedUpAnim);
    v.field("UndoTurnItemAnim", UndoTurnItemAnim);
    v.field("UIGatherGroupAnim", UIGatherGroupAnim);
    v.field("UIGatherCanvasGroup", UIGatherCanvasGroup);
    v.field("UIShootingGroupAnim", UIShootingGroupAnim);
    v.field("UIShootingCanvasGroup", UIShootingCanvasGroup);
    v.field("UIShootingItemGroupAnim", UIShootingItemGroupAnim);
    v.field("GoldText", GoldText);
    v.field("GoldIconImage", GoldIconImage);
    v.field("MyGoldAnimator", MyGoldAnimator);
    v.field("GoldBtn", GoldBtn);
    v.field("GoldBtnCanvas", GoldBtnCanvas);
    // The item slots are flattened into separately named fields. Each table needs kItemCount
    // entries, and their order must follow the slots of ItemID: Item1 is the random laser, Item2
    // the iron block, Item3 the thunderbolt.
    static const char* icon[] = {"Item0Icon", "Item1Icon", "Item2Icon", "Item3Icon"};
    static const char* qty[] = {"Item0Quantity", "Item1Quantity", "Item2Quantity", "Item3Quantity"};
    static const char* btn[] = {"Item0Btn", "Item1Btn", "Item2Btn", "Item3Btn"};
    for (int i = 0; i < kItemCount; ++i) {
        v.field(icon[i], TheUIGameMainItemUseItemAssets[i].IconImage);
        v.field(qty[i], TheUIGameMainItemUseItemAssets[i].QuantityText);
        v.field(btn[i], TheUIGameMainItemUseItemAssets[i].UseBtn);
    }
    v.field("FirstChanceBtn", FirstChanceBtn);
    v.field("UndoTurnBtn", UndoTurnBtn);
    v.field("UndoTurnIconAnim", UndoTurnIconAnim);
    v.field("UndoTurnBtnPriceText", UndoTurnBtnPriceText);
    v.field("UndoTurnBtnFilter", UndoTurnBtnFilter);
    v.field("EffChargeDestroyer", EffChargeDestroyer);
    v.field("ManaChargingAnim", ManaChargingAnim);
    v.field("ManaChargingImg", ManaChargingImg);
    v.field("ManaChargingFillImg", ManaChargingFillImg);
    v.field("ImpactBallBtn", ImpactBallBtn);
    v.field("BallCountLabel", BallCountLabel);
    v.field("BallOriginMarker", BallOriginMarker);
}
