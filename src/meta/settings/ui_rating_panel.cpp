/*
 * Shows the rating request and keeps the gold canvas out of sight while it is up. Open notes
 * whether the canvas was active before hiding it, and Close turns it on again only in that case,
 * so a canvas that was already hidden stays hidden.
 */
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

void UIRatingPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(YesBtn, [this] { OnClickYes(); });
    buttons_.Bind(CloseBtn, [this] { Close(); });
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
    // Forgotten once used, so that a second Close cannot turn on a canvas hidden since.
    goldWasActive_ = false;
    return true;
}

void UIRatingPanel::OnClickYes() {
    Close();
    OpenSettingLink("store rating", Constant::URL_RatingGameAndroid());
}
