#pragma once
// The terms a first run asks for in the countries that require them: two agreements, each accepted with
// its toggle. It cannot be closed before both are on; accepting the second closes it, reports the first
// run and starts stage 0.
#include <string>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/toggle.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"

class UITermsPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Toggle> Yes1Toggle, Yes2Toggle;
    engine::Ref<LocalizeTMText> Agreement1TexLoc, Agreement2TexLoc;
    engine::Ref<engine::ui::RectTransform> Agreement1ContentRTTrans, Agreement2ContentRTTrans;
    int _checkedCount = 0;

    void OnCreate() override;
    void Open() override;
    // False (staying open) while fewer than two agreements are on; the back key takes this path too.
    bool Close() override;
    void OnValueChangedYes(bool isOn);

    // Fits the agreements again when their text or font changed.
    void lateUpdate() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons toggles_;
    bool accepted_ = false;
    std::string fitted1_, fitted2_;
};
