#pragma once
// The one-time starter kit: a bundle of gold and items bought once for money.
#include "engine/ui/graphic.hpp"
#include "foundation/localize_text.hpp"
#include "meta/offers/offer_bundle_view.hpp"
#include "meta/offers/offer_popup.hpp"

class UIStarterKitPanel : public UIOfferPopupPanel {
public:
    static constexpr const char* kShopID = "SHOP10";

    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> PriceText;
    engine::Ref<LocalizeTMText> GoldQuantityTextLoc;
    // The row's value mark ("+200%"), hidden when the row has none.
    engine::Ref<engine::ui::Text> BonusText;
    // The kit's items, one slot per item of the bundle.
    engine::Ref<UIOfferBundleView> BundleView;

    void visitFields(engine::FieldVisitor& v) override;

protected:
    void BindButtons() override;
    void UpdateTexts() override;
    bool OnPurchaseSuccess(const PaymentData& p) override;

private:
    void OnClickBuy();
};
