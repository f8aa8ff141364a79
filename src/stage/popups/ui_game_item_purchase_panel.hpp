#pragma once
#include <array>

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/popup.hpp"

// One row of the item shop.
struct UIGameItemPurchaseItemAsset {
    engine::Ref<engine::ui::Text> QuantityText;
    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> PriceText;
};

// The in-game item shop: the four board items for gold.
class UIGameItemPurchasePanel : public UIPopupPanel {
public:
    static constexpr int kItemCount = 4;
    engine::Ref<engine::ui::Button> CloseBtn;
    std::array<UIGameItemPurchaseItemAsset, kItemCount> TheUIGameItemPurchaseItemAssets;

    void OnCreate() override;
    void Open() override;
    // Owned quantities, also after a purchase in the shop.
    void UpdateInfo();
    bool Close() override;
    void OnClickCloseBtn() { Close(); }
    void OnClickItemBuy(int index);

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    std::vector<std::pair<engine::Ref<engine::ui::Button>, engine::ListenerToken>> bound_;
    // The gold canvas goes back to how the popup found it.
    bool goldCanvasWasActive_ = true;
};
