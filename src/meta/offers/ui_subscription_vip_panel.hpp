#pragma once
// The VIP subscription: three periods for money. While a subscription runs, the first close of each
// day hands out the VIP gift; the first close of a day also stamps the day, so the offer does not open
// again by itself until tomorrow.
#include <cstdint>
#include <vector>

#include "engine/ui/graphic.hpp"
#include "foundation/localize_text.hpp"
#include "meta/offers/offer_popup.hpp"

// Which buttons the VIP offer shows.
struct VipButtons {
    bool subscriptionBtns = false;
    bool getBtn = false;
    bool receivedBtn = false;
};
// `active`: a subscription runs now; `openStamp`: the day the offer was last closed; `today`: the
// start of today (ticks).
VipButtons VipButtonsFor(bool active, int64_t openStamp, int64_t today);

class UISubscriptionVIPPanel : public UIOfferPopupPanel {
public:
    static constexpr const char* kShopIDs[3] = {"SHOP11", "SHOP12", "SHOP13"};
    // The daily gift is always this product's bundle, whichever period was bought.
    static constexpr const char* kGiftShopID = "SHOP11";

    engine::Ref<LocalizeTMText> RewardGoldQuantityTextLoc;
    std::vector<engine::Ref<engine::ui::Text>> PriceTexts;
    std::vector<engine::Ref<LocalizeTMText>> ExpireDayTextLocs;
    std::vector<engine::Ref<engine::ui::Button>> SubscriptionBtns;
    engine::Ref<engine::ui::Button> GetBtn, ReceivedBtn;
    engine::Ref<engine::ui::Text> ProductDescText;

    // Grants the day's gift on the first close of a day while a subscription runs, stamps the day.
    bool Close() override;
    void OnSubscription(int index);
    void visitFields(engine::FieldVisitor& v) override;

protected:
    void BindButtons() override;
    void UpdateTexts() override;
    bool OnPurchaseSuccess(const PaymentData& p) override;

private:
    void UpdateComponents();
};
