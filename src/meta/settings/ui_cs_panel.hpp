#pragma once
// The support page: the player's id line (what support asks for) and the support address, which the
// mail button opens with the id in the subject.
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"

class UICSPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn, MailBtn;
    engine::Ref<engine::ui::Text> UserIDText, MailText;

    // The mail link to `address` (checked when the settings were read) with the id line as its subject;
    // empty without an address.
    static std::string SupportMailLink(const std::string& address, const std::string& userIdLine);

    void OnCreate() override;
    void Open() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void OnClickMail();
    BoundButtons buttons_;
};
