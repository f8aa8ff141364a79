#pragma once
// The shop: gold (an ad's gold, gold packs for money, ad removal), balls bought with gold, and packages
// of gold and items for money. While open it takes the purchases the store completes.
#include <string>
#include <vector>

#include "data/packed_records.hpp"
#include "data/tables/market_data.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/list_view.hpp"
#include "engine/ui/toggle.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/listening.hpp"
#include "foundation/popup.hpp"
#include "services/purchases/iap_listener_manager.hpp"
#include "stage/popups/play_popup_kit.hpp"

// One cell of the gold tab: the ad's gold (first), a gold pack, or ad removal (last).
class UIShopGoldCell : public engine::Component {
public:
    engine::Ref<engine::ui::Image> BGImage, IconImage;
    engine::Ref<engine::ui::Text> RewardText;
    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> CostText;
    engine::Ref<engine::GameObject> ADIcon;
    engine::Ref<engine::ui::Text> BonusMarkText;  // may be missing
    engine::Ref<engine::GameObject> BoosterRoot;
    engine::Ref<engine::ui::Text> BoosterText;

    void visitFields(engine::FieldVisitor& v) override;
};

// One package card: the gold line, then one line per item.
class UIShopPackageCell : public engine::Component {
public:
    std::vector<engine::Ref<engine::ui::Image>> RewardIconImage;
    std::vector<engine::Ref<engine::ui::Text>> RewardText;  // [0] gold, [1..] items
    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> CostText, BonusText;

    void visitFields(engine::FieldVisitor& v) override;
};

class UIShopPopupPanel : public UIPopupPanel, public PurchaseScreen {
public:
    enum class TabType { Gold = 0, Ball = 1, Package = 2 };
    static constexpr int kTabCount = 3;

    engine::Ref<engine::ui::Button> CloseBtn;
    engine::Color TabSelectFontColor = engine::Color::white();
    engine::Color TabUnselectFontColor = engine::Color::white();
    // One per tab, in TabType order: its toggle, label and page.
    std::vector<engine::Ref<engine::ui::Toggle>> TabToggles;
    std::vector<engine::Ref<engine::ui::Text>> TabTexts;
    std::vector<engine::Ref<engine::GameObject>> TabPages;
    std::vector<engine::Ref<UIShopGoldCell>> GoldCells;
    std::vector<engine::Ref<UIShopPackageCell>> PackageCells;
    std::string UIBallShopCellViewItemPanelPrefab;
    engine::Ref<engine::ui::ListView> BallListView;

    int SelectedTabIndex = 0;

    // The scene's shop, or none.
    static UIShopPopupPanel* Instance();
    // Grants one product by its market ID (see product_grants.hpp).
    static bool DoPayment(const std::string& marketDataID, int boostBonus);
    // The store's price once it is up, else the table's dollars ("$0.99").
    static std::string PriceText(const MarketData& row);

    void OnCreate() override;
    void Open() override { Open(TabType(SelectedTabIndex)); }
    void Open(TabType tabType);
    bool Close() override;
    // While open, the purchase listener's screen: false while the shop is not active, so the listener
    // queues the record.
    bool ApplyPurchase(const PaymentData& data) override;
    void OnValueChangedTab(bool isOn);
    void UpdateGoldShop();
    void UpdatePackageShop();
    void UpdateBallShop();

    int GetNumberOfCells() const { return _itemTotalCount; }
    float GetCellViewSize(int) const { return _itemPrefabHeight; }
    engine::GameObject* GetCellView(int dataIndex, engine::GameObject* reused);

    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void BuyWithMoney(const std::string& marketID);
    void BuyWithAd(int32_t quantity);
    // The gold tab's last cell sells the ad removal: shown only while it is not bought.
    void ShowAdRemovalCell();

    int _itemTotalCount = 0;
    float _itemPrefabHeight = 150;
    BoundButtons buttons_;
    Listening storeChanges_;
    PlayPopupKit::GoldCounterLift gold_;  // the display's counter over the shop in play
};
