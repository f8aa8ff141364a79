#include "meta/settings/ui_cs_panel.hpp"

#include <cctype>

#include "data/game_settings.hpp"
#include "engine/core/log.hpp"
#include "meta/settings/ui_setting_panel.hpp"

namespace {

std::string PercentEncoded(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string UICSPanel::SupportMailLink(const std::string& address, const std::string& userIdLine) {
    if (address.empty()) return {};
    return "mailto:" + address + "?subject=" + PercentEncoded(userIdLine);
}

void UICSPanel::visitFields(engine::FieldVisitor& v) {
    v.field("CloseBtn", CloseBtn);
    v.field("MailBtn", MailBtn);
    v.field("UserIDText", UserIDText);
    v.field("MailText", MailText);
}

void UICSPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn, [this] { Close(); });
    buttons_.Bind(MailBtn, [this] { OnClickMail(); });
}

void UICSPanel::Open() {
    UIPopupPanel::Open();
    UISettingPanel::ShowUserIdLine(UserIDText.get());
    if (auto* t = MailText.get()) t->text = GameSettings::Current().supportMail;
}

void UICSPanel::OnClickMail() {
    const std::string line = UserIDText ? UserIDText->text : std::string();
    const std::string link = SupportMailLink(GameSettings::Current().supportMail, line);
    if (link.empty()) {
        engine::logError("settings: no support address in this build");
        return;
    }
    OpenSettingLink("support mail", link);
}
