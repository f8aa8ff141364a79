#pragma once
// The one-time starter kit: a bundle of gold and items bought once for money.
#include "foundation/localize_text.hpp"
#include "meta/offers/ui_remove_ad_panel.hpp"

class UIStarterKitPanel : public UIOnceForGoodOfferPanel {
public:
    static constexpr const char* kShopID = "SHOP10";

    engine::Ref<LocalizeTMText> GoldQuantityTextLoc;

    void visitFields(engine::FieldVisitor& v) override;

protected:
    const char* ShopID() const override { return kShopID; }
    std::string_view OwnedLogID() const override;
    void RefreshMenu() override;
    void UpdateTexts() override;
    bool OnPurchaseSuccess(const PaymentData& p) override;
};
