/*
 * Runs the aiming tutorial, the paged item help and the touch pad that feeds the aim. The tutorial
 * and the pad both pass presses and releases to a BallDragController, and skip it while it is
 * disabled. The tutorial keeps its guide line turned with the animated hand until the first press
 * moves it off page 0. The pad closes the tutorial if that line is still showing when it takes the
 * first touch. The item help is separate: its button advances an index until it passes EndIndex.
 */
#include "stage/popups/ui_game_help_panels.hpp"

#include "board/ball_drag_controller.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line_renderer.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {
// An index that matches no page, such as -1, hides the whole set.
void showPage(std::vector<engine::Ref<engine::GameObject>>& pages, int index) {
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        if (pages[i]) pages[i]->setActive(i == index);
}
}  // namespace

// ---------------------------------------------------------------- intro

BallDragController* UIGameIntroHelpPanel::Aim() const {
    // The linked aim wins; otherwise the stage scene's one is looked up on each call, so it may
    // appear after this panel.
    if (TheAim) return TheAim.get();
    auto* play = StageSceneInstances::Instance();
    return play ? play->TheBallDragController.get() : nullptr;
}

// Two lines can serve as the guide, the panel's and the aim's, so both are switched together.
void UIGameIntroHelpPanel::ShowIntroLine(bool on) {
    if (IntroLine) IntroLine->setActive(on);
    if (BallDragController* a = Aim(); a && a->IntroHelpLineRenderer)
        a->IntroHelpLineRenderer->gameObject()->setActive(on);
}

// Tests the whole parent chain for the panel, since IntroLine can keep its own active flag while
// the panel is hidden.
bool UIGameIntroHelpPanel::IntroLineShowing() const {
    return gameObject()->activeInHierarchy() && IntroLine && IntroLine->activeSelf();
}

void UIGameIntroHelpPanel::Open() {
    UIPopupPanel::Open();
    _index = 0;
    UpdateInfos();
}

// Page 0 is the sole page shown. After a press _index is 1 or more, so the pages stay hidden while
// the player aims.
void UIGameIntroHelpPanel::UpdateInfos() {
    showPage(ContentRoots, -1);
    if (_index == 0) {
        ShowIntroLine(true);
        showPage(ContentRoots, 0);
    }
}

// Copies the hand's current angle to both guide lines, so they sweep with it.
void UIGameIntroHelpPanel::lateUpdate() {
    if (!IndicAnimTrans) return;
    const float angle = IndicAnimTrans->transform().localRotation();
    if (IntroLine) IntroLine->transform().setLocalRotation(angle);
    if (BallDragController* a = Aim(); a && a->IntroHelpLineRenderer)
        a->IntroHelpLineRenderer->gameObject()->transform().setLocalRotation(angle);
}

// One press does two jobs: it leaves the tutorial page and begins a real aim at the same point
// with the same pointer id.
void UIGameIntroHelpPanel::OnClickNextBtn(engine::Vec2 layoutPoint, int pointerId) {
    ++_index;
    if (BallDragController* a = Aim(); a && a->enabled()) a->OnPointerDown(layoutPoint, pointerId);
    ShowIntroLine(false);
    UpdateInfos();
}

// The release reaches the aim before the panel closes. A disabled aim gets nothing, but the
// tutorial still closes.
void UIGameIntroHelpPanel::OnEventPointerUp() {
    if (BallDragController* a = Aim(); a && a->enabled()) a->OnPointerUp();
    Close();
}

bool UIGameIntroHelpPanel::Close() {
    // The aim's line is held by the aim, not by this panel, so it is switched off explicitly.
    ShowIntroLine(false);
    PopupClose();
    gameObject()->setActive(false);
    return true;
}

void UIGameIntroHelpPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("ContentRoots", ContentRoots);
    v.field("IndicAnimTrans", IndicAnimTrans);
    v.field("IntroLine", IntroLine);
    v.field("TheAim", TheAim);
}

// ---------------------------------------------------------------- item and skill help

void UIGameItemHelpPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

// Clearing first lets this run again after awake without one press turning two pages.
void UIGameItemHelpPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn.get(), [this] { OnClickNextBtn(); });
    UIPopupPanel::OnCreate();
}

void UIGameItemHelpPanel::Open() {
    UIPopupPanel::Open();
    _index = 0;
    UpdateInfos();
}

void UIGameItemHelpPanel::UpdateInfos() {
    // Pages past the ones laid out show nothing rather than reading past the end.
    showPage(ContentRoots, _index >= 0 && _index <= 3 ? _index : -1);
}

// With EndIndex 3 the first three presses show pages 1 to 3, and the fourth makes the index 4 and
// closes the panel.
void UIGameItemHelpPanel::OnClickNextBtn() {
    ++_index;
    if (_index > EndIndex)
        Close();
    else
        UpdateInfos();
}

bool UIGameItemHelpPanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    // Drops the image name, so the next opening does not start with the old picture.
    if (FilterRawImage) FilterRawImage->sprite.clear();
    return true;
}

void UIGameItemHelpPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("EndIndex", EndIndex);
    v.field("CloseBtn", CloseBtn);
    v.field("ContentRoots", ContentRoots);
    v.field("FilterRawImage", FilterRawImage);
}

// ---------------------------------------------------------------- touch pad

void UIBallControllerPanel::OnPointerDown(engine::ui::PointerEventData& e) {
    // The flag stays set after the release and is cleared by Reset, so this block runs once per
    // Reset rather than once per press.
    if (!isPointerDown_) {
        // The delayed call holds a reference to the aim instead of this panel, and tests it again
        // before use.
        engine::Ref<BallDragController> aim = Target;
        // Only while the press still aims: a quick tap leaves no line behind.
        engine::callNextFrame(gameObject(), [aim] {
            if (aim && aim->IsBegin && !aim->IsFired()) aim->EnableDotLine(true);
        });
        isPointerDown_ = true;
        if (IntroHelp && IntroHelp->IntroLineShowing()) IntroHelp->Close();
    }
    // Outside the first-touch block, so later presses reach the aim too.
    if (Target && Target->enabled()) Target->OnPointerDown(e.position, e.pointerId);
}

void UIBallControllerPanel::onPointerUp(engine::ui::PointerEventData&) {
    if (Target && Target->enabled()) Target->OnPointerUp();
}

void UIBallControllerPanel::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("Target", Target);
    v.field("IntroHelp", IntroHelp);
}
