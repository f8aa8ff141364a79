#pragma once
// The one-time request for a store rating after the stage with the rating index is cleared.
#include "engine/ui/button.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"

class UIRatingPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> YesBtn, CloseBtn;

    void OnCreate() override;
    // Hides the display's gold counter, which would stand over the popup.
    void Open() override;
    // Shows the gold counter again as it was.
    bool Close() override;
    void OnClickYes();

    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
    bool goldWasActive_ = false;
};
