#pragma once
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/popup.hpp"
#include "foundation/bound_buttons.hpp"
#include "stage/popups/play_popup_kit.hpp"

// The lost-stage screen: Retry plays the stage again through the interstitial gate; Home and the
// back key end the play and go to the main menu.
class UIGameResultFailurePanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn, RetryBtn, MainBtn;
    engine::Ref<engine::ui::Text> StageText;
    bool _retryHandled = false;

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void OnClickRetryBtn();
    void OnClickMainBtn() { Close(); }

    void awake() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
};

// The end of an infinity run: this run's score beside the stored best (raised first), free gold for
// an ad, Retry for a new run, Home.
class UIGameInfinityResultPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn, ADGoldBtn, MainBtn, RetryBtn;
    engine::Ref<engine::ui::Text> AdFreeGoldRewardText, BestScoreText, CurrentScoreText;
    bool _retryHandled = false;

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void OnClickRetryBtn();
    void OnClickMainBtn() { Close(); }
    void OnClickADGoldBtn();

    void awake() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
    PlayPopupKit::GoldCounterLift gold_;
};
