#pragma once
// The offers sold once for good (ad removal, the starter kit): one product, one price, and a buy button
// that only refreshes the menu once the player owns it.
#include <string_view>

#include "engine/ui/graphic.hpp"
#include "meta/offers/offer_popup.hpp"

class UIOnceForGoodOfferPanel : public UIOfferPopupPanel {
public:
    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> PriceText;

    void visitFields(engine::FieldVisitor& v) override;

protected:
    virtual const char* ShopID() const = 0;
    // The Log entry the listener sets once the product is owned.
    virtual std::string_view OwnedLogID() const = 0;
    // The menu's refresh for an owned product (its button goes, or its layout changes).
    virtual void RefreshMenu() = 0;
    void BindButtons() override;
    void UpdateTexts() override;

private:
    void OnClickBuy();
};

// Ad removal for good: no more interstitials and banners.
class UIRemoveADPanel : public UIOnceForGoodOfferPanel {
public:
    static constexpr const char* kShopID = "SHOP09";

protected:
    const char* ShopID() const override { return kShopID; }
    std::string_view OwnedLogID() const override;
    void RefreshMenu() override;
    bool OnPurchaseSuccess(const PaymentData& p) override;
};
