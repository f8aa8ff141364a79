#pragma once
// Grants a bought product by its market ID. The shop's purchase handler, the offers and the restore of
// queued purchases all go through DoPayment, so a product is handed out the same way whichever screen
// took the store's answer.
#include <cstdint>
#include <string>

// Grants one product of the market table and flies its rewards to the gold counter. Gold packs get
// `boostBonus` percent on top (the promotion bonus recorded when the player paid; 0 gives none),
// half to the even neighbour. Packages and subscriptions hand out their bundle; a subscription also
// stores its expiry; the starter kit and ad removal are granted once for good. False (nothing granted,
// logged) for an ID the market table does not hold or a once-for-good product granted before.
bool DoPayment(const std::string& marketDataID, int boostBonus);

// The gold a gold pack of `quantity` gives with `bonusPercent` on top.
int64_t GoldWithBonus(int32_t quantity, int bonusPercent);

// The start of today plus the subscription's period in days: the store's when it knows the product,
// else the market table's. -1 when neither knows it.
int64_t SubscriptionExpiry(const std::string& marketDataID);
