#pragma once
// Shows the platform stand-ins' note on screen (a share sheet, a store page, a sign-in): what a phone
// would show outside the game. The newest note only, fading over its last half second.
#include <string>

#include "engine/core/object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

class UIPlatformNote : public engine::Component {
public:
    static constexpr double kFadeSeconds = 0.5;

    engine::Ref<engine::GameObject> Plate;  // shown while a note exists
    engine::Ref<engine::ui::Text> Text;
    engine::Ref<engine::ui::CanvasGroup> Group;

    void lateUpdate() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    std::string shownText_, shownId_;  // the note on the plate
};
