/*
 * Runs the end screens of a lost stage and of an infinity run. Both clear _retryHandled in Open
 * and hand it to CloseResultScreen in Close, which tells a retry from any other way out. Retry
 * therefore sets the flag, closes, and only then asks RestartThroughGate for the new play. The
 * infinity screen also updates the stored best score before showing it.
 */
#include "stage/results/ui_game_result_failure_panel.hpp"

#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "engine/core/fields.hpp"
#include "stage/game_manager.hpp"
#include "stage/popups/play_popup_kit.hpp"
#include "stage/stage_links.hpp"

using namespace PlayPopupKit;

void UIGameResultFailurePanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UIGameResultFailurePanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn.get(), [this] { Close(); });
    buttons_.Bind(MainBtn.get(), [this] { OnClickMainBtn(); });
    buttons_.Bind(RetryBtn.get(), [this] { OnClickRetryBtn(); });
    UIPopupPanel::OnCreate();
}

void UIGameResultFailurePanel::Open() {
    UIPopupPanel::Open();
    // The panel can be opened again, so a retry from an earlier opening must not carry over.
    _retryHandled = false;
    PlaySFX(Constant::AudEffID_UIGameFail);
    ShowStageCaption(StageText.get());
}

void UIGameResultFailurePanel::OnClickRetryBtn() {
    _retryHandled = true;
    Close();
    GameManager* gm = GameManager::Instance();
    // The index is copied into the callback, which looks GameManager up again when it runs and
    // does nothing if there is none. The last argument is true only for index 0, which is also the
    // fallback without a manager.
    const int index = gm ? gm->StageIndex : 0;
    RestartThroughGate(gameObject(), [index] {
        if (auto* g = GameManager::Instance()) g->StartStage(index);
    }, index == 0);
}

bool UIGameResultFailurePanel::Close() {
    CloseResultScreen(this, _retryHandled);
    return true;
}

void UIGameResultFailurePanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("CloseBtn", CloseBtn);
    v.field("RetryBtn", RetryBtn);
    v.field("MainBtn", MainBtn);
    v.field("StageText", StageText);
}

// ---------------------------------------------------------------- infinity

void UIGameInfinityResultPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UIGameInfinityResultPanel::OnCreate() {
    buttons_.Clear();
    // Close and Main share one handler here, so both leave with _retryHandled still false.
    buttons_.Bind(CloseBtn.get(), [this] { OnClickMainBtn(); });
    buttons_.Bind(MainBtn.get(), [this] { OnClickMainBtn(); });
    buttons_.Bind(ADGoldBtn.get(), [this] { OnClickADGoldBtn(); });
    buttons_.Bind(RetryBtn.get(), [this] { OnClickRetryBtn(); });
    if (AdFreeGoldRewardText) AdFreeGoldRewardText->text = engine::cat("+", AdGoldAmount());
    UIPopupPanel::OnCreate();
}

void UIGameInfinityResultPanel::Open() {
    UIPopupPanel::Open();
    gold_.Lift();
    _retryHandled = false;
    const bool adLoaded = RewardLoaded();
    // Without a loaded ad the button stays in view but cannot be pressed.
    if (ADGoldBtn) ADGoldBtn->interactable = adLoaded;
    KLWorld* w = World();
    const int score = w ? w->Score : 0;
    // best is raised in place and written back only if something changed, so the label below shows
    // the new record at once. With a stored best of 1200 and a score of 1500, both labels read
    // 1500. Without user data the best shown is the default one.
    InfinityBest best;
    if (!UserData::IsInstanceNull()) {
        UserData* u = UserData::Instance();
        best = u->InfinityBest();
        if (RaiseInfinityBest(best, score, w ? w->TurnCount : 0)) u->SetInfinityBest(best);
    }
    if (BestScoreText) BestScoreText->text = std::to_string(best.BestScore);
    if (CurrentScoreText) CurrentScoreText->text = std::to_string(score);
}

// The flag goes up before Close, which reads it.
void UIGameInfinityResultPanel::OnClickRetryBtn() {
    _retryHandled = true;
    Close();
    RestartThroughGate(gameObject(), [] {
        if (auto* g = GameManager::Instance()) g->StartGameModeInfinity();
    }, false);
}

bool UIGameInfinityResultPanel::Close() {
    // Undoes the Lift made in Open, before the screen itself closes.
    gold_.Drop();
    CloseResultScreen(this, _retryHandled);
    return true;
}

void UIGameInfinityResultPanel::OnClickADGoldBtn() {
    OfferAdGold(ADGoldBtn.get(), false);
}

void UIGameInfinityResultPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("CloseBtn", CloseBtn);
    v.field("ADGoldBtn", ADGoldBtn);
    v.field("MainBtn", MainBtn);
    v.field("RetryBtn", RetryBtn);
    v.field("AdFreeGoldRewardText", AdFreeGoldRewardText);
    v.field("BestScoreText", BestScoreText);
    v.field("CurrentScoreText", CurrentScoreText);
}
