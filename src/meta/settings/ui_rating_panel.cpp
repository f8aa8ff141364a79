#include "meta/settings/ui_rating_panel.hpp"

#include "data/constant.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/settings/ui_setting_panel.hpp"
#include "stage/hud/ui_game_main_panel.hpp"

namespace {

engine::GameObject* GoldCanvasObject() {
    auto* display = GameDisplay();
    auto* canvas = display ? display->GoldBtnCanvas.get() : nullptr;
    return canvas ? canvas->gameObject() : nullptr;
}

}  // namespace

void UIRatingPanel::visitFields(engine::FieldVisitor& v) {
    v.field("YesBtn", YesBtn);
    v.field("CloseBtn", CloseBtn);
}

void UIRatingPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UIRatingPanel::onDestroy() {
    if (auto* b = YesBtn.get()) b->onClick.remove(yesToken_);
    if (auto* b = CloseBtn.get()) b->onClick.remove(closeToken_);
}

void UIRatingPanel::OnCreate() {
    onDestroy();
    if (auto* b = YesBtn.get()) yesToken_ = b->onClick.add([this] { OnClickYes(); });
    if (auto* b = CloseBtn.get()) closeToken_ = b->onClick.add([this] { Close(); });
}

void UIRatingPanel::Open() {
    UIPopupPanel::Open();
    if (auto* gold = GoldCanvasObject()) {
        goldWasActive_ = gold->activeSelf();
        gold->setActive(false);
    }
}

bool UIRatingPanel::Close() {
    UIPopupPanel::Close();
    if (auto* gold = GoldCanvasObject(); gold && goldWasActive_) gold->setActive(true);
    goldWasActive_ = false;
    return true;
}

void UIRatingPanel::OnClickYes() {
    Close();
    OpenSettingLink("store rating", Constant::URL_RatingGameAndroid());
}
