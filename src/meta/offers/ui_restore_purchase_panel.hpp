#pragma once
// Applies, one per Yes, the purchases that completed while no popup could take them, oldest first.
#include "engine/ui/button.hpp"
#include "foundation/popup.hpp"

class UIRestorePurchasePanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> YesBtn;

    void Open() override;
    // Applies the oldest record; stays open (false) while more wait, else closes (true).
    bool Close() override;
    // Takes the oldest record out once it is applied; a record that cannot be applied (empty, or its
    // product gone from the market table) is logged and dropped.
    void AbsorbProduct();

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::ListenerToken yesToken_ = 0;
};
