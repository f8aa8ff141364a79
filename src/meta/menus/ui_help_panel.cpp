#include "meta/menus/ui_help_panel.hpp"

#include "meta/menus/meta_links.hpp"

void UIHelpPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UIHelpPanel::OnCreate() {
    if (auto* b = CloseBtn.get()) {
        b->onClick.remove(closeToken_);
        closeToken_ = b->onClick.add([this] { Close(); });
    }
}

void UIHelpPanel::onDestroy() {
    if (auto* b = CloseBtn.get()) b->onClick.remove(closeToken_);
}

void UIHelpPanel::Open() {
    UIPopupPanel::Open();
}

bool UIHelpPanel::Close() {
    UIPopupPanel::Close();
    OpenSettingPopup();
    return true;
}
