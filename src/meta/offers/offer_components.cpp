/*
 * Adds the four offer popups to the component registry; RegisterMetaComponents calls it during the
 * boot registration.
 */
#include "meta/offers/offer_components.hpp"

#include "engine/core/fields.hpp"
#include "meta/offers/ui_remove_ad_panel.hpp"
#include "meta/offers/ui_restore_purchase_panel.hpp"
#include "meta/offers/ui_starter_kit_panel.hpp"
#include "meta/offers/ui_subscription_vip_panel.hpp"

// The shared bases UIOfferPopupPanel and UIOnceForGoodOfferPanel are abstract, so they have no
// entry.
void RegisterOfferComponents() {
    engine::ComponentTypes::add<UIStarterKitPanel>("UIStarterKitPanel");
    engine::ComponentTypes::add<UIRemoveADPanel>("UIRemoveADPanel");
    engine::ComponentTypes::add<UISubscriptionVIPPanel>("UISubscriptionVIPPanel");
    engine::ComponentTypes::add<UIRestorePurchasePanel>("UIRestorePurchasePanel");
}
