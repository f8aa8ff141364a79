/*
 * Mirrors the platform's current note onto a plate every frame, hiding the plate when there is
 * none.
 */
#include "meta/menus/ui_platform_note.hpp"

#include <algorithm>

#include "engine/platform/note_board.hpp"

void UIPlatformNote::visitFields(engine::FieldVisitor& v) {
    v.field("Plate", Plate);
    v.field("Text", Text);
    v.field("Group", Group);
}

void UIPlatformNote::lateUpdate() {
    const auto& note = engine::NoteBoard::shared().current();
    if (auto* plate = Plate.get()) plate->setActive(note.has_value());
    if (!note) return;
    if (auto* t = Text.get()) t->text = note->text;
    // With a 0.5 second fade, 2 seconds left clamps to 1 and 0.25 seconds left gives 0.5.
    if (auto* g = Group.get()) g->alpha = float(std::clamp(note->remainingSeconds / kFadeSeconds, 0.0, 1.0));
}
