// Grants of bought products: gold packs with the bonus recorded at purchase, bundles in the menu and in
// play, the once-for-good products and the subscription's expiry.
#include <gtest/gtest.h>

#include "data/constant.hpp"
#include "engine/core/clock.hpp"
#include "engine/platform/store_stand_in.hpp"
#include "meta/shop/product_grants.hpp"
#include "meta_fixture.hpp"

namespace {

using metatest::Menu;

// Pays for products by id through DoPayment and checks what reached the player state: gold, item
// quantities, log quantities, the dirty flag and the icons launched. Each paying test builds its
// own Menu and mostly reads a baseline before the purchase, so the checks are on differences. A
// log that does not exist reads as -99 here, which keeps it apart from the -1 an expiry holds
// before any subscription.
int64_t logOf(Menu& m, std::string_view id) {
    return m.player()->FindLogQuantity(id).value_or(-99);
}

TEST(GoldWithBonus, RoundsTheBonusHalfToEven) {
    struct Case {
        int32_t quantity;
        int percent;
        int64_t gold;
    };
    // Exact halves show the rounding: 25% of 50 is 12.5 and goes down to 12, giving 62, while 5%
    // of 30 is 1.5 and goes up to 2, giving 32. Rounding half up would give 63 for the first,
    // cutting off would give 31 for the second. A negative percent takes nothing away.
    for (const Case& c : {Case{1000, 20, 1200}, Case{1000, 0, 1000}, Case{1000, -5, 1000}, Case{50, 25, 62},
                          Case{10, 25, 12}, Case{30, 5, 32}, Case{70000, 40, 98000}})
        EXPECT_EQ(GoldWithBonus(c.quantity, c.percent), c.gold) << c.quantity << " at " << c.percent << "%";
}

// The icon count stays 10 in each case, so it does not grow with the gold.
struct GoldCase {
    const char* name;
    int boostBonus;
    int64_t gold;
    size_t icons;
};

class GoldPackGrant : public testing::TestWithParam<GoldCase> {};

INSTANTIATE_TEST_SUITE_P(Bonus, GoldPackGrant,
                         testing::Values(GoldCase{"PromotionBonus", 20, 1200, 10}, GoldCase{"NoBonus", 0, 1000, 10},
                                         // A restored record keeps the percent it was bought with.
                                         GoldCase{"RestoredWithItsRecordedBonus", 50, 1500, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GoldPackGrant, AddsTheGoldAndFliesItToTheCounter) {
    Menu m;
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();
    const int64_t before = m.player()->Gold();
    // Cleared first, so that a set flag afterwards can only come from the payment.
    m.player()->IsDirtyUserData = false;
    ASSERT_TRUE(DoPayment("SHOP02", GetParam().boostBonus));
    EXPECT_EQ(m.player()->Gold(), before + GetParam().gold);
    EXPECT_TRUE(m.player()->IsDirtyUserData);
    // The launches are counted after a second of play, not right after the payment.
    m.seconds(1);
    EXPECT_EQ(m.launches.size(), GetParam().icons);
    // Each icon carries the whole granted amount, 1200 on all ten for a 20% bonus, not a tenth of
    // it.
    for (const auto& l : m.launches) EXPECT_EQ(l.info.Quantity, GetParam().gold);
}

TEST(ProductGrant, UnknownMarketIdGrantsNothingAndLogs) {
    Menu m;
    const int64_t gold = m.player()->Gold();
    m.player()->IsDirtyUserData = false;
    EXPECT_FALSE(DoPayment("SHOP99", 20));
    EXPECT_FALSE(DoPayment("", 0));
    EXPECT_EQ(m.player()->Gold(), gold);
    EXPECT_FALSE(m.player()->IsDirtyUserData);
    // One error per refused payment. The assert also guards the read of the first entry below.
    ASSERT_EQ(m.errors.size(), 2u);
    EXPECT_NE(m.errors[0].find("SHOP99"), std::string::npos);
}

TEST(ProductGrant, PackageDuringPlayGrantsGoldAndItemsAndAppendsAnItemNeverHeld) {
    Menu m;
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();
    // Set only after the menu has opened, so the purchase is made in the state of play.
    SceneStateManager::Instance()->TheState = SceneState::Game;
    auto& items = m.player()->InventoryListForTests(UnifiedInventoryItemType::GameItem);
    // With the entry removed the grant has to add a new one, which is why ITM004 is expected at
    // exactly 2 and not at a difference. Entries may be null, hence the check before the ID is
    // read.
    std::erase_if(items, [](const auto& it) { return it && it->ID == "ITM004"; });
    const int64_t gold = m.player()->Gold();
    const int64_t bombs = m.itemQuantity("ITM002");

    ASSERT_TRUE(DoPayment("SHOP07", 0));  // {"gold":2000, "ITM001".."ITM004": 2}
    EXPECT_EQ(m.player()->Gold(), gold + 2000);
    EXPECT_EQ(m.itemQuantity("ITM002"), bombs + 2);
    EXPECT_EQ(m.itemQuantity("ITM004"), 2);
    m.seconds(1);
    int goldIcons = 0, itemIcons = 0;
    for (const auto& l : m.launches)
        (l.info.InventoryItem.ItemType == UnifiedInventoryItemType::Currency ? goldIcons : itemIcons) += 1;
    EXPECT_EQ(goldIcons, 10);
    EXPECT_EQ(itemIcons, 4);  // one icon per 2 items, four items
}

TEST(ProductGrant, OnceForGoodProductsAreNotGrantedTwice) {
    Menu m;
    const int64_t gold = m.player()->Gold();
    // The listener already set the owned flag when the store delivered the kit.
    m.player()->SetLogQuantity(Constant::InventoryItemLogID_HaveStarterKit, 1);
    // The owned flag alone must not refuse the first grant, or a kit just delivered would hand out
    // nothing.
    ASSERT_TRUE(DoPayment("SHOP10", 0));
    EXPECT_EQ(m.player()->Gold(), gold + 3000);
    const int64_t items = m.itemQuantity("ITM001");
    // Delivered again, or the same record restored from the queue.
    EXPECT_FALSE(DoPayment("SHOP10", 0));
    EXPECT_EQ(m.player()->Gold(), gold + 3000);
    EXPECT_EQ(m.itemQuantity("ITM001"), items);
    EXPECT_EQ(logOf(m, Constant::InventoryItemLogID_HaveStarterKit), 1);

    // Unlike the kit, this product answers true when delivered again, yet its log stays at 1 and
    // no gold is added.
    EXPECT_TRUE(DoPayment("SHOP09", 0));
    EXPECT_TRUE(DoPayment("SHOP09", 0));
    EXPECT_EQ(logOf(m, Constant::InventoryItemLogID_RemoveADS), 1);
    EXPECT_TRUE(m.player()->IsRemoveAD());
    EXPECT_EQ(m.player()->Gold(), gold + 3000);
}

class StoreCatalogue {
public:
    explicit StoreCatalogue(std::vector<engine::StoreProduct> products) { load(std::move(products), true); }
    ~StoreCatalogue() { load({}, false); }

private:
    // With no delay set, a single step followed by draining the main thread queue finishes the
    // initialization before load returns. The script is reset last, so its settings do not leak
    // into later use of the shared store.
    static void load(std::vector<engine::StoreProduct> products, bool ok) {
        auto& store = engine::StoreStandIn::shared();
        store.script().initializes = ok;
        store.script().delivery.afterFrames = 0;
        store.initialize(std::move(products), nullptr);
        store.step();
        engine::MainThreadQueue::shared().drain();
        store.script() = {};
    }
};

TEST(ProductGrant, SubscriptionStoresItsExpiryAndHandsOutItsBundle) {
    Menu m;
    // Expiries are counted in whole days from this value.
    const int64_t today = engine::Time::todayTicks();
    EXPECT_EQ(logOf(m, Constant::InventoryItemLogID_SubscriptionExpireTimeStamp), -1);
    EXPECT_FALSE(m.player()->IsRemoveAD());
    const int64_t gold = m.player()->Gold();

    // The store does not know the product yet: the market table's period (7 days).
    ASSERT_TRUE(DoPayment("SHOP11", 0));
    EXPECT_EQ(logOf(m, Constant::InventoryItemLogID_SubscriptionExpireTimeStamp), today + 7 * engine::kTicksPerDay);
    EXPECT_EQ(m.player()->Gold(), gold + 300);
    EXPECT_TRUE(m.player()->IsSubscriptionActive());
    EXPECT_TRUE(m.player()->IsRemoveAD());

    // The store's product page gives the period.
    engine::StoreProduct month;
    month.id = "SHOP12";
    month.kind = engine::ProductKind::Subscription;
    // Differs from the 7 days above, so the expiry shows which source was used.
    month.subscriptionDays = 45;
    {
        StoreCatalogue store({month});
        ASSERT_TRUE(DoPayment("SHOP12", 0));
        // Counted from today, not added to the 7 days still running, which would give 52.
        EXPECT_EQ(logOf(m, Constant::InventoryItemLogID_SubscriptionExpireTimeStamp),
                  today + 45 * engine::kTicksPerDay);
        // A shorter one bought while it runs does not cut it short.
        ASSERT_TRUE(DoPayment("SHOP11", 0));
        EXPECT_EQ(logOf(m, Constant::InventoryItemLogID_SubscriptionExpireTimeStamp),
                  today + 45 * engine::kTicksPerDay);
    }
    // Day 46 lies past the expiry at day 45, whatever the time of day the clock started at.
    m.clock->advance(46.0 * 86400.0);
    EXPECT_FALSE(m.player()->IsSubscriptionActive());
}

}  // namespace
