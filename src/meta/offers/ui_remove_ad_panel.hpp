#pragma once
// Ad removal for good: no more interstitials and banners.
#include "engine/ui/graphic.hpp"
#include "meta/offers/offer_popup.hpp"

class UIRemoveADPanel : public UIOfferPopupPanel {
public:
    static constexpr const char* kShopID = "SHOP09";

    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> PriceText;

    void visitFields(engine::FieldVisitor& v) override;

protected:
    void BindButtons() override;
    void UpdateTexts() override;
    bool OnPurchaseSuccess(const PaymentData& p) override;

private:
    void OnClickBuy();
};
