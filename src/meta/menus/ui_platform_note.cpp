/*
 * Polls the note board each frame and mirrors its current note onto a plate. Known note ids are
 * turned into localization keys and formatted with the note's arguments, while other notes show
 * their own text. The label is rewritten when the note's text or id changes, whereas plate
 * visibility and fade follow the board every frame.
 */
#include "meta/menus/ui_platform_note.hpp"

#include <algorithm>

#include "engine/platform/note_board.hpp"
#include "foundation/localize_text.hpp"

namespace {

// The stand-ins' messages in the player's language; a note without one shows its own text.
const char* NoteKey(const std::string& id) {
    static const std::pair<const char*, const char*> keys[] = {
        {"games.signed_in", "NOTE_01"},   {"games.signed_in_failed", "NOTE_02"},
        {"games.opened", "NOTE_03"},      {"games.opened_failed", "NOTE_04"},
        {"games.saved", "NOTE_05"},       {"games.saved_failed", "NOTE_06"},
        {"games.loaded", "NOTE_07"},      {"games.loaded_failed", "NOTE_08"},
        {"store_page", "NOTE_09"},        {"shared", "NOTE_10"},
    };
    for (const auto& [from, key] : keys)
        if (id == from) return key;
    return nullptr;
}

}  // namespace

void UIPlatformNote::visitFields(engine::FieldVisitor& v) {
    v.field("Plate", Plate);
    v.field("Text", Text);
    v.field("Group", Group);
}

void UIPlatformNote::lateUpdate() {
    const auto& note = engine::NoteBoard::shared().current();
    // Done before the early return, so the plate is hidden on the first frame without a note.
    if (auto* plate = Plate.get()) plate->setActive(note.has_value());
    if (!note) return;
    if (auto* t = Text.get(); t && (note->text != shownText_ || note->id != shownId_)) {
        shownText_ = note->text;
        shownId_ = note->id;
        auto* loc = t->gameObject()->getComponent<LocalizeTMText>();
        if (const char* key = NoteKey(note->id); key && loc) {
            std::vector<FormatArg> args(note->args.begin(), note->args.end());
            loc->ForceKeyChangeWithFormat(key, std::move(args));
        } else {
            // The key is changed before the text is assigned, so the note's own text is what the
            // label ends up with.
            if (loc) loc->ForceKeyChange("");
            t->text = note->text;
        }
    }
    // Opaque until the last 0.5 s, then linear: 0.25 s left gives alpha 0.5.
    if (auto* g = Group.get()) g->alpha = float(std::clamp(note->remainingSeconds / kFadeSeconds, 0.0, 1.0));
}
