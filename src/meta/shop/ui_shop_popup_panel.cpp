/*
 * Shows the market table's rows as gold cells and package cards, lists the balls, and starts the
 * purchase or ad behind a tapped button. OnCreate has to run before the first Open, as it binds
 * the buttons and gives the ball list its count, size and cell callbacks. Open makes the panel the
 * purchase listener's screen and switches to a tab, and OnValueChangedTab fills that tab's page.
 * Money purchases are only started here; their results come back through ApplyPurchase, which
 * passes them to the shared DoPayment. An ad's gold is added in the ad's own callback instead.
 */
#include "meta/shop/ui_shop_popup_panel.hpp"

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/data_manager.hpp"
#include "data/reward_item.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/store_stand_in.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/composite_format.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/meta_scene_instances.hpp"
#include "meta/offers/ui_remove_ad_panel.hpp"
#include "meta/shop/product_grants.hpp"
#include "meta/shop/ui_ball_shop_cell.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"

namespace {

bool inGame() {
    return !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
}

// If the pattern cannot be applied, the plain number is shown, so 1500 still appears as "1500".
std::string formatted(const char* format, int64_t value) {
    const FormatArg arg(value);
    return CompositeFormat(format, std::span(&arg, 1)).value_or(std::to_string(value));
}

// Null stands for a missing table, an index past its end and an empty row alike, and callers treat
// all three as nothing to sell. The pointer leads into the table itself, so callers use it at once
// and do not store it.
const MarketData* rowAt(const std::optional<std::vector<std::optional<MarketData>>>& rows, size_t i) {
    if (!rows || i >= rows->size() || !(*rows)[i]) return nullptr;
    return &*(*rows)[i];
}

const MarketDataCollection* market() {
    return DataManager::IsInstanceNull() ? nullptr : &DataManager::Instance()->RawMarketDataCollection;
}

void setShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.get()) g->setActive(on);
}

// For components, whose whole object is switched. A reference to a GameObject takes the overload
// above, since a plain function beats a template on an equal match.
template <class T>
void setShown(const engine::Ref<T>& c, bool on) {
    if (auto* p = c.get()) p->gameObject()->setActive(on);
}

}  // namespace

void UIShopGoldCell::visitFields(engine::FieldVisitor& v) {
    v.field("BGImage", BGImage);
    v.field("IconImage", IconImage);
    v.field("RewardText", RewardText);
    v.field("BuyBtn", BuyBtn);
    v.field("CostText", CostText);
    v.field("ADIcon", ADIcon);
    v.field("BonusMarkText", BonusMarkText);
    v.field("BoosterRoot", BoosterRoot);
    v.field("BoosterText", BoosterText);
}

void UIShopPackageCell::visitFields(engine::FieldVisitor& v) {
    v.field("RewardIconImage", RewardIconImage);
    v.field("RewardText", RewardText);
    v.field("BuyBtn", BuyBtn);
    v.field("CostText", CostText);
    v.field("BonusText", BonusText);
}

UIShopPopupPanel* UIShopPopupPanel::Instance() {
    auto* meta = MetaSceneInstances::Instance();
    return meta ? meta->TheUIShopPopupPanel.get() : nullptr;
}

bool UIShopPopupPanel::DoPayment(const std::string& marketDataID, int boostBonus) {
    // The leading :: picks the global function; without it the name would find this member again
    // and the call would never end.
    return ::DoPayment(marketDataID, boostBonus);
}

std::string UIShopPopupPanel::PriceText(const MarketData& row) {
    const std::string id = row.ID.value_or("");
    if (!IAPListenerManager::IsInstanceNull() && IAPListenerManager::Instance()->BringUpDone())
        if (const auto* p = engine::StoreStandIn::shared().product(id)) return p->localizedPrice;
    // Also reached when the store is up but has no product under this ID.
    return IAPListenerManager::DollarPrice(row.CostQuantity);
}

void UIShopPopupPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("CloseBtn", CloseBtn);
    v.field("TabSelectFontColor", TabSelectFontColor);
    v.field("TabUnselectFontColor", TabUnselectFontColor);
    v.field("TabToggles", TabToggles);
    v.field("TabTexts", TabTexts);
    v.field("TabPages", TabPages);
    v.field("GoldCells", GoldCells);
    v.field("PackageCells", PackageCells);
    v.field("UIBallShopCellViewItemPanelPrefab", UIBallShopCellViewItemPanelPrefab);
    v.field("BallListView", BallListView);
}

void UIShopPopupPanel::OnCreate() {
    // Cleared before binding, so a repeated OnCreate does not leave two handlers on one button.
    buttons_.Clear();
    buttons_.Bind(CloseBtn, [this] { Close(); });
    for (auto& t : TabToggles)
        buttons_.Bind(t, [this](bool on) { OnValueChangedTab(on); });
    // A cell's row is looked up when it is tapped: the table and the store may change while it is open.
    for (size_t i = 0; i < GoldCells.size(); ++i)
        if (auto* cell = GoldCells[i].get())
            buttons_.Bind(cell->BuyBtn, [this, i] {
                const auto* m = market();
                if (!m) return;
                const bool last = i + 1 == GoldCells.size();
                // The last cell reads the first ad removal row, and every other cell reads the
                // gold row of its own index. With six cells, cell 5 sells ad removal and cells 0
                // to 4 use gold rows 0 to 4. UpdateGoldShop makes the same choice, and the two
                // must agree or a cell would sell something other than it shows.
                const MarketData* row = last ? rowAt(m->NoADTypeArray, 0) : rowAt(m->GoldTypeArray, i);
                if (!row) return;
                auto* meta = MetaSceneInstances::Instance();
                if (row->RewardType == ShopType::NOAD && meta && meta->TheUIRemoveADPanel) {
                    // The shop closes before the offer opens. The other way round, Close would
                    // clear the purchase listener's screen and lower the gold counter after the
                    // offer had come up.
                    Close();
                    ActivateAndOpen(meta->TheUIRemoveADPanel.get());
                } else if (row->RewardType == ShopType::NOAD) {
                    // Without the offer's screen the shop sells it itself.
                    BuyWithMoney(row->ID.value_or(""));
                } else if (row->CostType == ShopType::Ad) {
                    BuyWithAd(row->RewardQuantity);
                } else if (row->CostType == ShopType::Cash) {
                    BuyWithMoney(row->ID.value_or(""));
                }
            });
    for (size_t i = 0; i < PackageCells.size(); ++i)
        if (auto* cell = PackageCells[i].get())
            buttons_.Bind(cell->BuyBtn, [this, i] {
                const auto* m = market();
                if (const MarketData* row = m ? rowAt(m->PackageTypeArray, i) : nullptr)
                    BuyWithMoney(row->ID.value_or(""));
            });
    if (auto* list = BallListView.get()) {
        list->cellCount = [this] { return GetNumberOfCells(); };
        list->cellSize = [this](int row) { return GetCellViewSize(row); };
        list->cellView = [this](int row, engine::GameObject* reused) { return GetCellView(row, reused); };
    }
    const auto* balls = DataManager::IsInstanceNull() ? nullptr : &DataManager::Instance()->RawBallDataCollection;
    // Counted once here, and GetNumberOfCells returns this stored value. A missing table gives an
    // empty list.
    _itemTotalCount = balls && balls->DataArray ? int(balls->DataArray->size()) : 0;
    if (!UIBallShopCellViewItemPanelPrefab.empty())
        if (auto* probe = engine::content::Library::shared().instantiate(UIBallShopCellViewItemPanelPrefab)) {
            // This copy of the cell exists only to be measured and is destroyed right after. If
            // the prefab cannot be made or has no rect, rows keep the default height of 150.
            if (auto* rect = engine::ui::rectOf(probe)) _itemPrefabHeight = rect->sizeDelta.y;
            engine::destroy(probe);
        }
    storeChanges_.Clear();
    // A finished purchase can hide the ad removal cell at once, without waiting for the gold tab
    // to be filled again.
    storeChanges_.Listen(UserData::PurchasesChangedEvent(), [this] { ShowAdRemovalCell(); });
    UIPopupPanel::OnCreate();
}

void UIShopPopupPanel::ShowAdRemovalCell() {
    if (GoldCells.empty() || !GoldCells.back()) return;
    const auto* m = market();
    // Only a logged quantity of exactly 1 counts as bought; missing user data or a missing log
    // entry counts as not bought.
    const bool bought = !UserData::IsInstanceNull() &&
                        UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_RemoveADS).value_or(0) == 1;
    GoldCells.back()->gameObject()->setActive(m && rowAt(m->NoADTypeArray, 0) && !bought);
}

void UIShopPopupPanel::Open(TabType tabType) {
    UIPopupPanel::Open();
    IAPListenerManager::Instance()->SetPurchaseScreen(this);
    const size_t tab = size_t(tabType);
    if (tab < TabToggles.size() && TabToggles[tab]) {
        // A toggle that is already on gets a direct call, so its page is refilled on reopening.
        // One that is off is switched on instead, which relies on the listener bound in OnCreate
        // to run the same method.
        if (TabToggles[tab]->isOn())
            OnValueChangedTab(true);
        else
            TabToggles[tab]->setIsOn(true);
    }
    if (inGame()) {
        gold_.Lift();
        // Also when it stayed lifted under the item shop: that one's close dropped it.
        if (auto* display = GameDisplay()) display->OverayGoldBtn(true, false);
    } else if (auto* menu = UIMainMenuPanel::Instance()) {
        menu->OverayGoldBtn(true);
    }
}

bool UIShopPopupPanel::Close() {
    UIPopupPanel::Close();
    if (!IAPListenerManager::IsInstanceNull()) IAPListenerManager::Instance()->SetPurchaseScreen(nullptr);
    if (inGame()) {
        auto* display = GameDisplay();
        // The item shop counts as open only while its object is active in the scene, so a panel
        // that merely exists does not keep the counter lifted.
        const bool itemShopOpen = display && display->TheUIGameItemPurchasePanel &&
                                  display->TheUIGameItemPurchasePanel->gameObject()->activeInHierarchy();
        // The display's counter and its "+" come back as they were; over the item shop it stays lifted.
        if (!itemShopOpen) gold_.Drop();
    } else if (auto* menu = UIMainMenuPanel::Instance()) {
        menu->OverayGoldBtn(false);
    }
    return true;
}

void UIShopPopupPanel::onDestroy() {
    // Destroyed open with its scene: purchases completing later wait in the queue.
    if (!IAPListenerManager::IsInstanceNull()) IAPListenerManager::Instance()->ReleasePurchaseScreen(this);
    UIPopupPanel::onDestroy();
}

bool UIShopPopupPanel::ApplyPurchase(const PaymentData& data) {
    // The refusal comes before anything is granted, so a record the listener queues after a false
    // has not been paid out here.
    if (!gameObject()->activeInHierarchy()) return false;
    DoPayment(data.product_dataid.value_or(""), data.boostBonusInt);
    // True tells the listener that the record was taken; the result of DoPayment itself is not
    // passed on.
    return true;
}

void UIShopPopupPanel::OnValueChangedTab(bool isOn) {
    // Changing tabs can also report the toggle going off. Only the one going on does the work,
    // otherwise the pages would be switched twice.
    if (!isOn) return;
    // All pages and labels are reset first, so the code below has to light up just one of each and
    // need not know which tab was open before.
    for (auto& page : TabPages) setShown(page, false);
    for (auto& text : TabTexts)
        if (text) text->color = TabUnselectFontColor;
    engine::ui::Toggle* on = nullptr;
    for (auto& t : TabToggles)
        if (t && t->isOn() && t->gameObject()->activeInHierarchy()) {
            on = t.get();
            break;
        }
    // When no toggle is both on and active in the scene, the first toggle's group is asked
    // instead. If that gives none either, the method ends with the pages hidden and
    // SelectedTabIndex unchanged.
    if (!on && !TabToggles.empty() && TabToggles[0] && TabToggles[0]->group) on = TabToggles[0]->group->firstActiveToggle();
    if (!on) return;
    on->gameObject()->setAsLastSibling();  // drawn over its neighbours
    // The position in TabToggles becomes the tab number, so the list must follow TabType's order:
    // position 2 opens the packages. Open without an argument returns to this stored tab.
    for (size_t i = 0; i < TabToggles.size(); ++i)
        if (TabToggles[i].get() == on) SelectedTabIndex = int(i);
    const size_t tab = size_t(SelectedTabIndex);
    if (tab < TabTexts.size() && TabTexts[tab]) TabTexts[tab]->color = TabSelectFontColor;
    if (tab < TabPages.size()) setShown(TabPages[tab], true);
    switch (TabType(SelectedTabIndex)) {
        case TabType::Gold:
            UpdateGoldShop();
            break;
        case TabType::Ball:
            UpdateBallShop();
            break;
        case TabType::Package:
            UpdatePackageShop();
            break;
    }
}

void UIShopPopupPanel::UpdateGoldShop() {
    const auto* m = market();
    if (!m) return;
    const int bonus = LumeoManager::Instance()->GoldBonusPercent();
    const size_t n = GoldCells.size();
    for (size_t i = 0; i < n; ++i) {
        UIShopGoldCell* cell = GoldCells[i].get();
        if (!cell) continue;
        const bool last = i + 1 == n;
        const MarketData* row = last ? rowAt(m->NoADTypeArray, 0) : rowAt(m->GoldTypeArray, i);
        // Cells beyond the table's rows are hidden, so a table shorter than the layout leaves no
        // blank cells.
        cell->gameObject()->setActive(row != nullptr);
        if (!row) continue;
        if (cell->IconImage && row->IconPath) cell->IconImage->sprite = *row->IconPath;
        if (!last && cell->RewardText) cell->RewardText->text = GroupedThousands(row->RewardQuantity);
        // With a single cell, index 0 is also the last one, and it is then treated as ad removal
        // and not as the ad's gold.
        const bool adCell = i == 0 && !last;
        if (!adCell && cell->CostText) cell->CostText->text = PriceText(*row);
        setShown(cell->ADIcon, adCell);
        if (!adCell && !last) {
            setShown(cell->BoosterRoot, bonus > 0);
            // Shows only the extra gold: a pack of 1,000 with a 20 percent bonus gives 1,200, so
            // the text reads "+200". Subtracting from GoldWithBonus shows the amount after its
            // rounding.
            if (bonus > 0 && cell->BoosterText)
                cell->BoosterText->text = formatted("+{0:#,##0}", GoldWithBonus(row->RewardQuantity, bonus) - row->RewardQuantity);
        } else {
            setShown(cell->BoosterRoot, false);
        }
        // Read only when the tab is filled, so the button may be out of date by the time it is
        // tapped; BuyWithAd asks again.
        if (adCell && cell->BuyBtn) cell->BuyBtn->interactable = AdsManager::Instance().IsRewardVideoLoaded();
        if (auto* mark = cell->BonusMarkText.get()) {
            // The badge behind the text goes with it.
            engine::GameObject* badge = mark->gameObject()->parent() ? mark->gameObject()->parent() : mark->gameObject();
            badge->setActive(row->BonusIntValue > 0);
            mark->text = formatted("+{0}%", row->BonusIntValue);
        }
    }
    // Has to come after the loop, which turns the last cell on whenever its row exists, even if ad
    // removal is already bought.
    ShowAdRemovalCell();
}

void UIShopPopupPanel::UpdatePackageShop() {
    const auto* m = market();
    if (!m || DataManager::IsInstanceNull()) return;
    const auto& items = DataManager::Instance()->RawItemDataCollection.DataDict;
    const auto& sprites = DataManager::Instance()->RawDataItemCollection.ViewDict;
    for (size_t i = 0; i < PackageCells.size(); ++i) {
        UIShopPackageCell* cell = PackageCells[i].get();
        const MarketData* row = rowAt(m->PackageTypeArray, i);
        if (!cell) continue;
        cell->gameObject()->setActive(row != nullptr);
        if (!row) continue;
        if (cell->CostText) cell->CostText->text = PriceText(*row);
        if (cell->BonusText) cell->BonusText->text = formatted("+{0}%", row->BonusIntValue);
        // A new map for each card, so amounts gathered for one package cannot show up on the next.
        RewardQuantityMap quantities;
        try {
            RewardItem::AccumateWith(row->CustomDataHashtable ? &*row->CustomDataHashtable : nullptr, quantities);
        } catch (const RewardBundleError& e) {
            // A broken bundle is logged and the loop goes on, so the card keeps its price and
            // bonus and the cards after it are still filled.
            engine::logError("shop: the bundle of ", row->ID.value_or("?"), " is broken: ", e.what());
        }
        size_t itemLine = 0;
        RewardItem::DispatchWith(
            quantities,
            [cell](int q) {
                if (!cell->RewardText.empty() && cell->RewardText[0]) cell->RewardText[0]->text = GroupedThousands(q);
            },
            [&](const std::string& id, int q) {
                // Raised before use because slot 0 belongs to the gold. A bundle with two items
                // fills slots 1 and 2, and items beyond the card's slots are skipped.
                const size_t line = ++itemLine;
                if (line < cell->RewardText.size() && cell->RewardText[line])
                    cell->RewardText[line]->text = formatted("x{0}", q);
                // The quantity is already written by now, so an item without an icon slot, table
                // row or sprite still shows its number.
                if (line >= cell->RewardIconImage.size() || !cell->RewardIconImage[line]) return;
                auto it = items.find(id);
                if (it == items.end() || !it->second || !it->second->SpritePath) return;
                // The icon takes two lookups: the item's ID gives its sprite path, and the path
                // gives the sprite.
                if (auto s = sprites.find(*it->second->SpritePath); s != sprites.end()) {
                    cell->RewardIconImage[line]->sprite = s->second;
                    cell->RewardIconImage[line]->setNativeSize();
                }
            });
    }
}

void UIShopPopupPanel::UpdateBallShop() {
    if (auto* list = BallListView.get()) list->reload();
}

engine::GameObject* UIShopPopupPanel::GetCellView(int dataIndex, engine::GameObject* reused) {
    // A cell handed back by the list is used again, and a new one is made only when there is none.
    // Both then go through the panel's Open, which replaces the previous ball's look.
    engine::GameObject* cell =
        reused ? reused : engine::content::Library::shared().instantiate(UIBallShopCellViewItemPanelPrefab, gameObject());
    if (!cell) return nullptr;
    if (auto* panel = cell->getComponent<UIBallShopCellViewItemPanel>()) {
        // The cell needs the shop to switch to the gold tab when gold is short and to refresh the
        // other cells after a purchase.
        panel->TheShop = this;
        panel->Open(dataIndex);
    }
    return cell;
}

void UIShopPopupPanel::BuyWithMoney(const std::string& marketID) {
    // Before the store is up the buttons do nothing and raise no blocker.
    if (IAPListenerManager::IsInstanceNull()) return;
    // Only starts the purchase; nothing is granted here. The product arrives later through
    // ApplyPurchase.
    IAPListenerManager::Instance()->InitiatePurchase(marketID);
}

void UIShopPopupPanel::BuyWithAd(int32_t quantity) {
    auto& ads = AdsManager::Instance();
    if (!ads.IsRewardVideoLoaded()) return;
    // Captures only the quantity, by value, and not the panel, so the result can still be handled
    // if the shop was closed or destroyed while the ad played.
    auto onResult = [quantity](bool isSuccess) {
        if (!isSuccess) return;
        if (UserData::IsInstanceNull()) return;
        // The gold is added before the flight is prepared. The returns below skip only the
        // animation, so the player keeps the reward where there is no main menu to show it.
        UserData::Instance()->AddGold(quantity, GoldArrival::ByFlyOut);
        auto gold = GoldEntry();
        auto* menu = UIMainMenuPanel::Instance();
        if (!gold || !menu) return;
        UserRewardInfo info;
        info.InventoryItem = *gold;
        info.Quantity = quantity;
        // The flight starts from the object selected last; without the application manager,
        // FromPos keeps its default.
        if (!ApplicationManager::IsInstanceNull())
            info.FromPos = WorldPositionOf(ApplicationManager::Instance()->LastSelectedGO.get());
        menu->DoUserRewardDirector(info);
    };
    ads.ShowVideoAds({"gold", quantity}, std::move(onResult));
}
