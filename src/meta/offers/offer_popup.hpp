#pragma once
// What the three offer popups share: while open, the popup is the purchase listener's screen; its buy
// buttons start purchases through the listener (nothing while the store is not up); the bundle a
// market product grants is read from the market table.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/reward_item.hpp"
#include "engine/ui/button.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"
#include "services/purchases/iap_listener_manager.hpp"

struct MarketData;

class UIOfferPopupPanel : public UIPopupPanel, public PurchaseScreen {
public:
    engine::Ref<engine::ui::Button> CloseBtn;

    // Clears the bindings, binds the close button to Close and the popup's own buttons.
    void OnCreate() override;
    // Base open, then this popup takes the completed purchases, then its texts.
    void Open() override;
    // Off the stack and inactive; purchases completing later wait in the queue.
    bool Close() override;
    void visitFields(engine::FieldVisitor& v) override;

    // Applies a completed purchase; false (so the listener queues it) while the popup is inactive.
    bool ApplyPurchase(const PaymentData& p) override;
    void onDestroy() override;

protected:
    virtual void BindButtons() {}
    virtual void UpdateTexts() {}
    virtual bool OnPurchaseSuccess(const PaymentData& p) = 0;
    // True when the purchase started (the store is up).
    static bool StartPurchase(const std::string& marketDataID);

    BoundButtons buttons_;
};

// The price a product's button shows (the shop's price text); empty for an ID the table lacks.
std::string OfferPriceText(const std::string& marketDataID);
// The market row of an ID, or none (logged).
const MarketData* MarketRow(const std::string& id);
// The bundle a package or subscription product grants, added up; empty (logged) when the row, its
// bundle row or the bundle is missing or bad.
RewardQuantityMap ProductBundle(const std::string& marketDataID);
// The bundle's gold, 0 when it has none.
int BundleGold(const RewardQuantityMap& bundle);
// "2027/01/31" of local-day ticks (100 ns since 0001-01-01).
std::string DateOfTicks(int64_t ticks);
