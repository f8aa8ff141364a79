/*
 * Sells the subscription and hands out its daily gift from one popup. A saved day stamp, compared
 * with today's ticks, decides both which buttons show and whether Close still grants the gift,
 * which is why the Get button is bound to nothing more than Close. A purchase sets the same stamp
 * before it closes the popup. Opening refills the prices, gold amount and expiry dates, then picks
 * the buttons.
 */
#include "meta/offers/ui_subscription_vip_panel.hpp"

#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/shop/product_grants.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "services/purchases/iap_listener_manager.hpp"

namespace {

// The fallback serves both missing user data and a missing entry; a stored 0 is returned as 0.
int64_t logQuantity(std::string_view id, int64_t fallback) {
    if (UserData::IsInstanceNull()) return fallback;
    return UserData::Instance()->FindLogQuantity(id).value_or(fallback);
}

bool subscriptionActive() {
    return !UserData::IsInstanceNull() && UserData::Instance()->IsSubscriptionActive();
}

// Switches the whole game object, not just the component, and skips a reference that is not set.
template <class T>
void setShown(const engine::Ref<T>& ref, bool on) {
    if (auto* c = ref.get()) c->gameObject()->setActive(on);
}

// Marks today as dealt with; the button choice and Close both compare against this stamp.
void stampToday() {
    if (UserData::IsInstanceNull()) return;
    UserData::Instance()->SetLogQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp,
                                         engine::Time::todayTicks());
}

}  // namespace

// Exactly one of the three comes out true. Counting in days with today as 5: no subscription gives
// the subscribe buttons whatever the stamp; an active one with stamp 4 gives Get, and with stamp 5
// gives Received. A stamp later than today also counts as received.
VipButtons VipButtonsFor(bool active, int64_t openStamp, int64_t today) {
    VipButtons b;
    b.subscriptionBtns = !active;
    b.getBtn = active && openStamp < today;
    b.receivedBtn = active && openStamp >= today;
    return b;
}

void UISubscriptionVIPPanel::visitFields(engine::FieldVisitor& v) {
    UIOfferPopupPanel::visitFields(v);
    v.field("RewardGoldQuantityTextLoc", RewardGoldQuantityTextLoc);
    v.field("PriceTexts", PriceTexts);
    v.field("ExpireDayTextLocs", ExpireDayTextLocs);
    v.field("SubscriptionBtns", SubscriptionBtns);
    v.field("GetBtn", GetBtn);
    v.field("ReceivedBtn", ReceivedBtn);
    v.field("ProductDescText", ProductDescText);
}

void UISubscriptionVIPPanel::BindButtons() {
    // The button's position is the index into kShopIDs, so the buttons must be listed in the
    // products' order. The index is captured by value because the loop variable is gone by the
    // time of a click.
    for (int i = 0; i < int(SubscriptionBtns.size()); ++i) buttons_.Bind(SubscriptionBtns[size_t(i)], [this, i] { OnSubscription(i); });
    buttons_.Bind(GetBtn, [this] { Close(); });
}

void UISubscriptionVIPPanel::UpdateTexts() {
    for (size_t i = 0; i < PriceTexts.size() && i < std::size(kShopIDs); ++i)
        if (auto* t = PriceTexts[i].get()) t->text = OfferPriceText(kShopIDs[i]);
    const RewardQuantityMap gift = ProductBundle(kGiftShopID);
    if (auto* t = RewardGoldQuantityTextLoc.get()) t->ForceKeyChangeWithFormat("COMMON_41", {FormatArg(GroupedThousands(BundleGold(gift)))});
    const bool active = subscriptionActive();
    const int64_t expire = logQuantity(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp, -1);
    // Without a subscription the labels are hidden and their text is left alone.
    for (auto& loc : ExpireDayTextLocs) {
        setShown(loc, active);
        if (auto* t = loc.get(); t && active) t->ForceKeyChangeWithFormat("ETC_16", {FormatArg(DateOfTicks(expire))});
    }
    UpdateComponents();
    // The description's box follows its text once the text has its language's font.
    engine::Ref<engine::ui::Text> desc = ProductDescText;
    // The callback holds only the text reference, not the panel, and checks it again because the
    // text may be gone by the next frame.
    engine::callNextFrame(gameObject(), [desc] {
        auto* text = desc.get();
        auto* rect = text ? engine::ui::rectOf(text->gameObject()) : nullptr;
        if (!rect) return;
        // A preferred height of 200 gives 210 for both the text and its parent box; their widths
        // stay as they are.
        const float h = text->preferredHeight() + 10;
        rect->setSize({rect->size().x, h});
        if (auto* parent = text->gameObject()->parent())
            if (auto* box = engine::ui::rectOf(parent)) {
                box->setSize({box->size().x, h});
                box->anchoredPosition.y = 0;
            }
    });
}

void UISubscriptionVIPPanel::UpdateComponents() {
    // With no stamp saved the 0 lies before today, so a subscriber who has none yet is offered the
    // gift.
    const VipButtons b = VipButtonsFor(subscriptionActive(),
                                       logQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp, 0),
                                       engine::Time::todayTicks());
    for (auto& button : SubscriptionBtns) setShown(button, b.subscriptionBtns);
    setShown(GetBtn, b.getBtn);
    setShown(ReceivedBtn, b.receivedBtn);
}

void UISubscriptionVIPPanel::OnSubscription(int index) {
    // Buttons beyond the product list do nothing.
    if (index < 0 || index >= int(std::size(kShopIDs))) return;
    // A running subscription is never bought twice.
    if (subscriptionActive()) {
        UpdateComponents();
        return;
    }
    StartPurchase(kShopIDs[index]);
}

bool UISubscriptionVIPPanel::OnPurchaseSuccess(const PaymentData& p) {
    // The bought period's bundle is today's gift; the close below grants nothing more today.
    UIShopPopupPanel::DoPayment(p.product_dataid.value_or(""), 0);
    // Has to come before Close, which would otherwise find an older stamp with the subscription
    // active and grant the gift on top of the bundle.
    stampToday();
    // Members see no ads: the menu drops its ad-removal button and banner now.
    if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
    Close();
    return true;
}

bool UISubscriptionVIPPanel::Close() {
    // The day's first close does this work, whichever button caused it; a second close finds the
    // stamp equal to today and skips it.
    if (logQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp, 0) < engine::Time::todayTicks()) {
        if (subscriptionActive()) GrantSubscriptionGift(kGiftShopID);
        // Also without a subscription: the offer does not open again by itself today.
        stampToday();
    }
    return UIOfferPopupPanel::Close();
}
