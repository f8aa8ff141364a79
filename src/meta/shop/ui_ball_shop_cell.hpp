#pragma once
// One ball of the ball shop: the ball in use hops in its cell; an owned ball can be used; any other
// is bought with gold.
#include <vector>

#include "data/tables/ball_data.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/ui_panel.hpp"

class UIShopPopupPanel;

class UIBallShopCellViewItemPanel : public UICellViewPanel {
public:
    engine::Ref<engine::ui::RectTransform> TheRectTransform;
    // [0] behind the ball in use, [1] behind the others.
    std::vector<engine::Ref<engine::ui::Image>> BGSelectOnOffImages;
    engine::Ref<engine::ui::Image> SpriteImage;
    std::vector<engine::Ref<engine::ui::Image>> SizeImage;
    engine::Ref<engine::ui::Button> BuyBtn;
    engine::Ref<engine::ui::Text> BuyText;
    engine::Ref<engine::ui::Button> UseBtn;
    engine::Ref<engine::ui::Image> SelectedImage;
    BallData TheBallData;
    engine::Ref<UIShopPopupPanel> TheShop;  // set by the list that shows the cell

    void OnCreate() override;
    void RefreshCellView();
    void Open(int dataIndex);
    void UpdateInfo();
    void OnClickBuyBtn();
    void OnClickUseBtn();

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine etorBallBobble();
    void stopBobble();
    void refreshList();
    engine::RoutineId _crtBallBobble = 0;
    std::vector<std::pair<engine::Ref<engine::ui::Button>, engine::ListenerToken>> bound_;
};
