/*
 * Sells the four board items for gold over a running play. OnCreate fills the prices and binds the
 * buttons, and Open lifts the display's gold counter and shows the owned amounts. A purchase goes
 * through StageInventory, which takes the gold before the item is added, and then refreshes both
 * this panel and the play display. Close returns the counter to the state Open recorded, so the
 * two belong together.
 */
#include "stage/popups/ui_game_item_purchase_panel.hpp"

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_inventory.hpp"
#include "stage/stage_links.hpp"

namespace {
// Null without a game manager, so callers test the result before touching the counter.
UIGameMainPanel* hud() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->TheHud.get() : nullptr;
}
// The popup is opened over play only; the gold counter is lifted while play's display is up.
bool inGame() {
    UIGameMainPanel* h = hud();
    return h && h->gameObject()->activeInHierarchy();
}
}  // namespace

void UIGameItemPurchasePanel::awake() {
    UIPopupPanel::awake();
}

// The listeners capture this panel, so they are removed from the buttons that still exist before
// the panel goes.
void UIGameItemPurchasePanel::onDestroy() {
    for (auto& [b, t] : bound_)
        if (b) b->onClick.remove(t);
    bound_.clear();
}

void UIGameItemPurchasePanel::OnCreate() {
    // Old listeners go first; otherwise a second OnCreate would make one press buy twice.
    for (auto& [b, t] : bound_)
        if (b) b->onClick.remove(t);
    bound_.clear();
    if (CloseBtn) bound_.emplace_back(CloseBtn.get(), CloseBtn->onClick.add([this] { OnClickCloseBtn(); }));
    for (int i = 0; i < kItemCount; ++i) {
        auto& row = TheUIGameItemPurchaseItemAssets[i];
        // A missing data row leaves the price text as laid out. The button is bound regardless,
        // because OnClickItemBuy looks the row up again.
        if (const ItemData* item = StageInventory::ItemRow(i); item && row.PriceText)
            row.PriceText->text = std::to_string(item->Price);
        // The index is captured by value, so each button keeps its own row.
        if (row.BuyBtn)
            bound_.emplace_back(row.BuyBtn.get(), row.BuyBtn->onClick.add([this, i] { OnClickItemBuy(i); }));
    }
    UIPopupPanel::OnCreate();
}

void UIGameItemPurchasePanel::Open() {
    UIPopupPanel::Open();
    if (inGame()) {
        UIGameMainPanel* h = hud();
        if (h->GoldBtnCanvas) {
            // Recorded before the canvas is switched on, as Close needs the state from before the
            // popup.
            goldCanvasWasActive_ = h->GoldBtnCanvas->gameObject()->activeSelf();
            h->GoldBtnCanvas->gameObject()->setActive(true);
        }
        h->OverayGoldBtn(true, false);
    }
    UpdateInfo();
}

void UIGameItemPurchasePanel::UpdateInfo() {
    for (int i = 0; i < kItemCount; ++i) {
        // Stops at the first missing row, so texts after a gap keep their old content.
        if (!StageInventory::ItemRow(i)) break;
        if (auto* t = TheUIGameItemPurchaseItemAssets[i].QuantityText.get())
            t->text = engine::cat("X ", StageInventory::ItemQuantity(UIGameMainPanel::ItemID(i)));
    }
}

bool UIGameItemPurchasePanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    // The display is checked again here, since it may have been hidden or removed while the popup
    // was open.
    if (UIGameMainPanel* h = hud(); h && h->gameObject()->activeInHierarchy()) {
        if (h->GoldBtnCanvas) h->GoldBtnCanvas->gameObject()->setActive(goldCanvasWasActive_);
        h->OverayGoldBtn(false, true);
    }
    return true;
}

// The index also addresses the row array, so it must lie in 0 to 3, as the bound buttons
// guarantee.
void UIGameItemPurchasePanel::OnClickItemBuy(int index) {
    const ItemData* item = StageInventory::ItemRow(index);
    if (!item) return;
    auto& links = StageLinks::Get();
    // A refused payment adds nothing: the gold shop opens with a notice, and this panel stays open
    // behind the press.
    if (!StageInventory::SpendGold(item->Price)) {
        links.OpenShopGold();
        links.ShowNotifyLocKey("COMMON_40");
        return;
    }
    // Inventory counts go by item id, while the panel and the display address the same item by
    // index.
    const std::string_view id = UIGameMainPanel::ItemID(index);
    StageInventory::AddItem(id, 1);
    // The log prefers the id from the data row and falls back to the display's id when the row has
    // none.
    if (!ApplicationManager::IsInstanceNull())
        ApplicationManager::Instance()->LogEventGoldSpend(item->ID ? *item->ID : std::string(id));
    if (auto* t = TheUIGameItemPurchaseItemAssets[index].QuantityText.get())
        t->text = engine::cat("X ", StageInventory::ItemQuantity(id));
    // The play display keeps its own count text, which would otherwise stay at the amount from
    // before the purchase.
    if (UIGameMainPanel* h = hud()) h->UpdateGameItemInfo(index);
    UpdateInfo();
}

void UIGameItemPurchasePanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("CloseBtn", CloseBtn);
    // The name tables are indexed up to kItemCount, so raising that count needs a new entry in
    // each.
    static const char* qty[] = {"Item0Quantity", "Item1Quantity", "Item2Quantity", "Item3Quantity"};
    static const char* buy[] = {"Item0BuyBtn", "Item1BuyBtn", "Item2BuyBtn", "Item3BuyBtn"};
    static const char* price[] = {"Item0PriceText", "Item1PriceText", "Item2PriceText", "Item3PriceText"};
    for (int i = 0; i < kItemCount; ++i) {
        v.field(qty[i], TheUIGameItemPurchaseItemAssets[i].QuantityText);
        v.field(buy[i], TheUIGameItemPurchaseItemAssets[i].BuyBtn);
        v.field(price[i], TheUIGameItemPurchaseItemAssets[i].PriceText);
    }
}
