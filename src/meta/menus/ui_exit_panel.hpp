#pragma once
// The question before the app quits (the back key at the main menu opens it).
#include <functional>

#include "engine/ui/button.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/popup.hpp"

class UIExitPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> YesBtn, NoBtn;

    // What Yes does one frame after closing; the program quits by default, tests watch it.
    static std::function<void()>& QuitAction();

    void OnCreate() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void OnClickYes();
    BoundButtons buttons_;
};
