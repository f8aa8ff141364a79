/*
 * Closes the help popup and then opens the settings, whoever asked for it.
 */
#include "meta/menus/ui_help_panel.hpp"

#include "meta/menus/meta_links.hpp"

void UIHelpPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn, [this] { Close(); });
}

bool UIHelpPanel::Close() {
    UIPopupPanel::Close();
    OpenSettingPopup();
    return true;
}
