#pragma once
#include <vector>

#include "engine/core/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"
#include "foundation/bound_buttons.hpp"
#include "stage/popups/play_popup_kit.hpp"
#include "stage/popups/ui_confetti_burst.hpp"

// The star reward: trades the stars the reward asks for gold, doubled for a rewarded ad. Opened from
// the success screen and from the main menu; the back key still grants the plain reward.
class UIRewardGetPanel : public UIPopupPanel {
public:
    static constexpr float kIconGrowTime = 0.334f;

    engine::Ref<engine::ui::Button> GetBtn, AD2XGetBtn;
    engine::Ref<LocalizeTMText> RewardGoldQuantityTextLoc;
    engine::Ref<engine::ui::Image> IconImg;
    std::vector<engine::Ref<UIConfettiBurst>> ConfettiEffSets;
    int _rewardGold = 0;
    bool _isRewardGoldDouble = false;

    void OnCreate() override;
    using UIPopupPanel::Open;
    void Open(int rewardGold);
    bool Close() override;
    void OnClickGetBtn() { Close(); }
    void OnClickAD2XGetBtn();

    void awake() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine etorOpening();
    BoundButtons buttons_;
    PlayPopupKit::GoldCounterLift gold_;
    bool open_ = false;
};
