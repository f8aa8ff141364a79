#pragma once
// The help page, opened from the settings: how to aim, the brick kinds and the items. Closing it
// goes back to the settings.
#include "engine/ui/button.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"

class UIHelpPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn;

    void OnCreate() override;
    bool Close() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("CloseBtn", CloseBtn); }

private:
    BoundButtons buttons_;
};
