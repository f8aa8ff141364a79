#pragma once
// The support page: the player's id line, what support asks for.
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"

class UICSPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn;
    engine::Ref<engine::ui::Text> UserIDText;

    void OnCreate() override;
    void Open() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
};
