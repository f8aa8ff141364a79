#pragma once
// Applies, one per Yes, the purchases that completed while no popup could take them, oldest first.
#include "engine/ui/button.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"

class UIRestorePurchasePanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> YesBtn;

    void OnCreate() override;
    // Applies the oldest record; stays open (false) while more wait, else closes (true).
    bool Close() override;
    // Takes the oldest record out once it is applied; a record that cannot be applied (empty, or its
    // product gone from the market table) is logged and dropped.
    void AbsorbProduct();

    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
};
