#pragma once
#include "engine/core/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/popup.hpp"
#include "foundation/bound_buttons.hpp"
#include "stage/popups/play_popup_kit.hpp"

// The offer after a lost turn: play on for a rewarded ad, 600 gold or 900 gold (by how many chances
// this play has taken and whether today's ad of the mode is spent), or decline and lose.
class UIGameLastChancePanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn, AdLastChanceBtn, GoldDiscountLastChanceBtn, GoldLastChanceBtn;
    bool _adSuccessHandled = false;

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void OnClickCloseBtn() { Close(); }
    void OnClickAdLastChanceBtn();
    void OnClickGoldLastChanceBtn();

    // What this open offers and its gold price (0 for the ad).
    PlayPopupKit::LastChanceOffer Offer() const { return offer_; }
    int Price() const { return price_; }

    void awake() override;
    void onDisable() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine etorFollowAdState();
    void Continue();
    BoundButtons buttons_;
    PlayPopupKit::GoldCounterLift gold_;
    PlayPopupKit::LastChanceOffer offer_ = PlayPopupKit::LastChanceOffer::Ad;
    int price_ = 0;
    bool open_ = false;
};
