/*
 * Works through the queue of waiting purchases in the user data. The Yes button calls Close, which
 * has AbsorbProduct handle the front record and then either reopens the popup or really closes it.
 */
#include "meta/offers/ui_restore_purchase_panel.hpp"

#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "meta/offers/offer_popup.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"

namespace {

// The packed record and the queue inside it can each be missing, which counts as nothing waiting.
// AbsorbProduct dereferences both on the strength of this check.
bool purchasesWaiting() {
    if (UserData::IsInstanceNull()) return false;
    const auto& packed = UserData::Instance()->ThePackedLocalOnlyData().ThePackedMarketProductResultQueue;
    return packed && packed->TheQueue && !packed->TheQueue->empty();
}

}  // namespace

void UIRestorePurchasePanel::visitFields(engine::FieldVisitor& v) {
    v.field("YesBtn", YesBtn);
}

void UIRestorePurchasePanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(YesBtn, [this] { Close(); });
}

void UIRestorePurchasePanel::AbsorbProduct() {
    if (!purchasesWaiting()) return;
    auto* u = UserData::Instance();
    const auto record = u->ThePackedLocalOnlyData().ThePackedMarketProductResultQueue->TheQueue->front();
    const std::string id = record && record->product_dataid ? *record->product_dataid : std::string();
    if (id.empty()) {
        engine::logError("restore: a purchase record without a product; dropped");
    } else if (!MarketRow(id)) {
        engine::logError("restore: the purchase of ", id, " is no longer sold; its record is dropped");
    } else {
        UIShopPopupPanel::DoPayment(id, record->boostBonusInt);
    }
    // Out of the queue only now, after it was applied; the late step writes the queue.
    u->DropOldestWaitingPurchase();
}


bool UIRestorePurchasePanel::Close() {
    AbsorbProduct();
    // Asked after the front record is gone: with two records waiting, the first Yes returns false
    // and the second returns true. With none waiting, the popup closes at once.
    if (purchasesWaiting()) {
        // One purchase per Yes: back on top, with the open's short input block.
        Open();
        return false;
    }
    return UIPopupPanel::Close();
}
