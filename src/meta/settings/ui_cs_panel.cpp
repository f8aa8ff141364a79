/*
 * Shows the support page, copying the id line from the settings popup's text at each opening;
 * without that popup the page keeps its present text.
 */
#include "meta/settings/ui_cs_panel.hpp"

#include "meta/settings/ui_setting_panel.hpp"

void UICSPanel::visitFields(engine::FieldVisitor& v) {
    v.field("CloseBtn", CloseBtn);
    v.field("UserIDText", UserIDText);
}

void UICSPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn, [this] { Close(); });
}

void UICSPanel::Open() {
    UIPopupPanel::Open();
    auto* settings = UISettingPanel::Instance();
    auto* line = settings ? settings->UserIDText.get() : nullptr;
    if (auto* t = UserIDText.get(); t && line) t->text = line->text;
}
