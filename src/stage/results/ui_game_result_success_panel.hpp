#pragma once
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/slider.hpp"
#include "foundation/popup.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/listening.hpp"
#include "stage/popups/play_popup_kit.hpp"

// The cleared-stage screen: the stars of this play light one by one, the new stars count up into the
// star bar, the coins collected in the stage are banked (exactly once, however the screen closes),
// free gold for an ad, the star reward once enough stars are held, and Next / Home.
class UIGameResultSuccessPanel : public UIPopupPanel {
public:
    static constexpr float kCountUpDelay = 2.0f;
    static constexpr float kStarPhase = 0.6667f;
    static constexpr float kCoinPhase = 0.334f;

    engine::Ref<engine::ui::CanvasGroup> TheCanvasGroup;
    engine::Ref<engine::ui::Button> CloseBtn;
    std::vector<engine::Ref<engine::Animator>> ScoreStarAnims;
    engine::Ref<engine::ui::Text> StageText;
    engine::Ref<engine::ui::Slider> StarRewardBarSlider;
    std::vector<engine::Ref<engine::ui::Text>> StarRewardTexts;
    engine::Ref<engine::ui::Text> AdFreeGoldRewardText, CollectCoinText;
    engine::Ref<engine::ui::Image> CollectCoinIconImg;
    engine::Ref<engine::ui::Button> ADGoldBtn, NextBtn, CurrencyStarRewardBtn;
    engine::Ref<engine::GameObject> CurrencyStarRewardOffImage;
    bool _nextStageHandled = false;

    void OnCreate() override;
    using UIPopupPanel::Open;
    void Open(int clearRank, int getRankMedalCount);
    bool Close() override;
    void ForceUpdateCurrencyStar();
    void DoUpdateCurrencyStar(int beginQuantity, int endQuantity);

    void OnClickCloseBtn() { Close(); }
    void OnClickNextBtn();
    void OnClickADGoldBtn();
    void OnClickCurrencyStarRewardBtn();

    // What tests and the dump read.
    bool CoinsPaid() const { return coinsPaid_; }
    int ClearRank() const { return clearRank_; }

    void awake() override;
    void onDisable() override;
    void onDestroy() override {
        buttons_.Clear();
        storeChanges_.Clear();
    }
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine etorUpdateCurrencyStar(int beginQuantity, int endQuantity);
    void ShowStarValue(int64_t value);
    void ShowStarRewardButton(bool on);
    void PayCollectedCoins(bool fly);
    // The rating prompt after the stage that asks for it, once in the player's life.
    bool RatingGate();

    BoundButtons buttons_;
    PlayPopupKit::GoldCounterLift gold_;
    std::vector<engine::TweenId> pending_;
    engine::RoutineId countUp_ = 0;
    // The stars shown follow every change but this screen's own, which its count-up shows.
    Listening storeChanges_;
    bool countingOwnStars_ = false;
    int clearRank_ = 0;
    int coinsToPay_ = 0;
    bool coinsPaid_ = true;
};
