// The shop popup over the real templates: buying a ball with gold, the purchase flow through the store
// stand-in with the shop open, closed, failing or cancelled, and the tab kept between opens.
#include <gtest/gtest.h>

#include "data/constant.hpp"
#include "engine/content/library.hpp"
#include "engine/platform/frame_hooks.hpp"
#include "engine/platform/store_stand_in.hpp"
#include "foundation/upward.hpp"
#include "meta/shop/ui_ball_shop_cell.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "meta_fixture.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"

namespace {

using metatest::Menu;
using Tab = UIShopPopupPanel::TabType;

// The menu with the shop of the main scene registered, and the purchase listener over the store
// stand-in once it is up.
struct Shop : Menu {
    UIShopPopupPanel* shop = nullptr;
    // Counts the blocker's raises and releases by the purchase listener.
    struct Blocker : IAPListenerLinks {
        int raised = 0, lowered = 0;
        void SetPreventEmpty(bool on) override { (on ? raised : lowered) += 1; }
    } blocker;
    int& raised = blocker.raised;
    int& lowered = blocker.lowered;

    Shop() {
        menu->gameObject()->setActive(true);
        menu->Open();
        auto* go = engine::content::Library::shared().instantiate("meta/shop_popup", menu->gameObject()->parent());
        shop = go ? go->getComponent<UIShopPopupPanel>() : nullptr;
        meta->TheUIShopPopupPanel = shop;
        Upward<IAPListenerLinks>::Install(&blocker);
    }
    ~Shop() {
        Upward<IAPListenerLinks>::Install(nullptr);
        engine::StoreStandIn::shared().setListener({});
        engine::StoreStandIn::shared().script() = {};
    }
    void open(Tab tab) {
        shop->gameObject()->setActive(true);
        shop->Open(tab);
        frame(2);
    }
    IAPListenerManager* storeUp() {
        engine::installPlatformFrameHooks();
        auto* listener = IAPListenerManager::Instance();
        for (int i = 0; i < 200 && !listener->BringUpDone(); ++i) frame();
        return listener->BringUpDone() ? listener : nullptr;
    }
    // The buy button of a gold cell.
    engine::ui::Button* goldBuy(size_t cell) { return shop->GoldCells.at(cell)->BuyBtn.get(); }
    size_t queued() {
        const auto& q = player()->LocalOnlyRecordsForTests().ThePackedMarketProductResultQueue;
        return q && q->TheQueue ? q->TheQueue->size() : 0;
    }
    UIBallShopCellViewItemPanel* ballCell(int index) {
        auto* go = engine::content::Library::shared().instantiate("meta/shop_ball_cell", shop->gameObject());
        auto* cell = go ? go->getComponent<UIBallShopCellViewItemPanel>() : nullptr;
        if (cell) {
            cell->TheShop = shop;
            cell->Open(index);
        }
        return cell;
    }
};

struct BallBuyCase {
    const char* name;
    int64_t goldLessThanPrice;
    bool bought;
};

class BallPurchase : public testing::TestWithParam<BallBuyCase> {};

INSTANTIATE_TEST_SUITE_P(Gold, BallPurchase,
                         testing::Values(BallBuyCase{"ExactlyThePrice", 0, true},
                                         BallBuyCase{"OneShort", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BallPurchase, BuysAtItsPriceOrSendsToTheGoldTab) {
    Shop s;
    ASSERT_NE(s.shop, nullptr);
    s.open(Tab::Ball);
    auto* cell = s.ballCell(1);  // BAL002, 500 gold
    ASSERT_NE(cell, nullptr);
    const int price = cell->TheBallData.Price;
    ASSERT_GT(price, 0);
    s.player()->SetCurrencyQuantity(0, price - GetParam().goldLessThanPrice);
    EXPECT_TRUE(cell->BuyBtn->gameObject()->activeSelf());

    cell->BuyBtn->click();
    s.frame(2);
    const auto& selected = s.player()->RecordsForTests().ThePackedUserPersonalData->SelectedBallID();
    if (GetParam().bought) {
        EXPECT_EQ(s.player()->Gold(), 0);
        EXPECT_TRUE(s.player()->HasBall("BAL002"));
        EXPECT_EQ(selected, "BAL002");
        EXPECT_TRUE(cell->SelectedImage->gameObject()->activeSelf());
        EXPECT_FALSE(cell->BuyBtn->gameObject()->activeSelf());
        EXPECT_EQ(s.shop->SelectedTabIndex, int(Tab::Ball));
    } else {
        EXPECT_EQ(s.player()->Gold(), price - 1);
        EXPECT_FALSE(s.player()->HasBall("BAL002"));
        EXPECT_EQ(selected, "BAL001");
        EXPECT_EQ(s.shop->SelectedTabIndex, int(Tab::Gold));
        ASSERT_EQ(UICommonNotification::AllNotify().size(), 1u);
        EXPECT_FALSE(UICommonNotification::AllNotify()[0]->Text->text.empty());
    }
}

TEST(BallShop, UseSelectsAnOwnedBallAndTheOldOneOffersUseAgain) {
    Shop s;
    s.open(Tab::Ball);
    s.player()->AddBallInventory("BAL003");
    auto* basic = s.ballCell(0);
    auto* sunny = s.ballCell(2);
    auto* mint = s.ballCell(1);
    EXPECT_TRUE(basic->SelectedImage->gameObject()->activeSelf());
    EXPECT_TRUE(sunny->UseBtn->gameObject()->activeSelf());
    EXPECT_TRUE(mint->BuyBtn->gameObject()->activeSelf());

    sunny->UseBtn->click();
    // The list refreshes the cells it shows; these two stand alone.
    sunny->Open(2);
    basic->Open(0);
    EXPECT_EQ(s.player()->RecordsForTests().ThePackedUserPersonalData->SelectedBallID(), "BAL003");
    EXPECT_TRUE(sunny->SelectedImage->gameObject()->activeSelf());
    EXPECT_TRUE(basic->UseBtn->gameObject()->activeSelf());
    // A ball the player does not own cannot be selected, whatever asks.
    EXPECT_FALSE(s.player()->SelectBall("BAL002"));
}

TEST(ShopPurchase, AGoldPackBoughtWhileOpenIsGrantedAndLowersTheBlockerOnce) {
    Shop s;
    ASSERT_NE(s.storeUp(), nullptr);
    s.open(Tab::Gold);
    EXPECT_EQ(s.shop->GoldCells[1]->CostText->text, "$0.99");  // the store's price
    const int64_t gold = s.player()->Gold();
    s.goldBuy(1)->click();  // SHOP02, 1,000 gold
    EXPECT_EQ(s.raised, 1);
    ASSERT_TRUE(engine::StoreStandIn::shared().card());
    engine::StoreStandIn::shared().confirm();
    s.frame(3);
    EXPECT_EQ(s.lowered, 1);
    EXPECT_GE(s.player()->Gold(), gold + 1000);
    EXPECT_EQ(s.queued(), 0u);
    s.seconds(1);
    EXPECT_FALSE(s.launches.empty());
}

TEST(ShopPurchase, FailedCancelledOrLateOutcomes) {
    Shop s;
    ASSERT_NE(s.storeUp(), nullptr);
    auto& store = engine::StoreStandIn::shared();
    s.open(Tab::Package);
    const int64_t gold = s.player()->Gold();

    // Cancelled: the shop stays open and nothing is granted.
    s.shop->PackageCells[0]->BuyBtn->click();
    store.cancel();
    s.frame(3);
    EXPECT_EQ(s.lowered, 1);
    EXPECT_TRUE(s.shop->gameObject()->activeSelf());
    EXPECT_EQ(s.player()->Gold(), gold);

    // Declined by the store.
    store.script().purchaseFails = engine::PurchaseFailure::PaymentDeclined;
    s.shop->PackageCells[0]->BuyBtn->click();
    store.confirm();
    s.frame(3);
    EXPECT_EQ(s.lowered, 2);
    EXPECT_EQ(s.player()->Gold(), gold);
    store.script().purchaseFails.reset();

    // Delivered late, after the shop was closed: kept in the queue for the restore popup.
    store.script().delivery.afterFrames = 30;
    s.shop->PackageCells[1]->BuyBtn->click();
    store.confirm();
    s.shop->Close();
    s.frame(40);
    EXPECT_EQ(s.lowered, 3);
    EXPECT_EQ(s.player()->Gold(), gold);
    ASSERT_EQ(s.queued(), 1u);
    EXPECT_EQ(s.raised, 3);
}

// The shop goes with its scene while open and waiting: what the store delivers later waits in the
// queue and reaches nothing of the gone shop.
TEST(ShopPurchase, DeliveredAfterTheOpenShopWasDestroyedIsQueued) {
    Shop s;
    ASSERT_NE(s.storeUp(), nullptr);
    auto& store = engine::StoreStandIn::shared();
    s.open(Tab::Gold);
    const int64_t gold = s.player()->Gold();
    store.script().delivery.afterFrames = 30;
    s.goldBuy(1)->click();
    store.confirm();
    engine::destroy(s.shop->gameObject());
    s.reg->TheUIShopPopupPanel = nullptr;
    s.shop = nullptr;
    s.frame(40);
    EXPECT_EQ(s.lowered, 1);
    EXPECT_EQ(s.player()->Gold(), gold);
    EXPECT_EQ(s.queued(), 1u);
}

TEST(ShopPurchase, BeforeTheStoreIsUpMoneyButtonsDoNothingAndShowTableDollars) {
    Shop s;
    s.open(Tab::Gold);
    EXPECT_EQ(s.shop->GoldCells[2]->CostText->text, "$4.99");
    s.goldBuy(2)->click();
    EXPECT_EQ(s.raised, 0);
    EXPECT_FALSE(engine::StoreStandIn::shared().card());
}

TEST(ShopTabs, OpeningOnTheSelectedTabRefillsItAndTheTabIsKept) {
    Shop s;
    s.open(Tab::Package);
    EXPECT_EQ(s.shop->SelectedTabIndex, int(Tab::Package));
    EXPECT_TRUE(s.shop->TabPages[int(Tab::Package)]->activeSelf());
    EXPECT_FALSE(s.shop->TabPages[int(Tab::Gold)]->activeSelf());
    s.shop->PackageCells[0]->CostText->text.clear();
    s.open(Tab::Package);
    EXPECT_FALSE(s.shop->PackageCells[0]->CostText->text.empty());
    EXPECT_EQ(s.shop->PackageCells[0]->RewardText[0]->text, "2,000");
    s.shop->Close();
    s.frame();
    s.shop->gameObject()->setActive(true);
    s.shop->Open();
    EXPECT_EQ(s.shop->SelectedTabIndex, int(Tab::Package));
}

// In play the shop lifts the display's gold counter over its dim; closing it gives the display its
// counter and "+" button back as they were, so the player still sees their gold.
TEST(ShopTabs, InPlayTheDisplaysGoldCounterComesBackAsItWasOnClose) {
    Shop s;
    auto* display = engine::GameObject::create("Display")->addComponent<UIGameMainPanel>();
    auto* canvas = engine::GameObject::create("GoldBtnCanvas");
    display->GoldBtnCanvas = canvas->addComponent<engine::ui::Canvas>();
    auto* plus = engine::GameObject::create("GoldBtn", canvas);
    display->GoldBtn = plus->addComponent<engine::ui::Button>();
    s.stage->TheUIGameMainPanel = display;
    SceneStateManager::Instance()->TheState = SceneState::Game;
    for (bool shown : {true, false}) {
        canvas->setActive(shown);
        s.open(Tab::Gold);
        EXPECT_TRUE(canvas->activeSelf());
        EXPECT_EQ(display->GoldBtnCanvas->sortingLayer, "UI_Over");
        // Sent to the gold tab from the ball tab while open: still one lift.
        s.open(Tab::Ball);
        s.shop->Close();
        EXPECT_EQ(canvas->activeSelf(), shown) << shown;
        EXPECT_EQ(display->GoldBtnCanvas->sortingLayer, "UI");
        EXPECT_TRUE(plus->activeSelf());
    }
}

}  // namespace
