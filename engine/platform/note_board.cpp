/*
 * Holds at most one note and counts it down by the time passed to step().
 */
#include "engine/platform/note_board.hpp"

namespace engine {

NoteBoard& NoteBoard::shared() {
    static NoteBoard board;
    return board;
}

void NoteBoard::show(std::string text, double seconds, std::string id, std::vector<std::string> args) {
    note_ = Note{std::move(text), seconds, std::move(id), std::move(args)};
}

void NoteBoard::step(double seconds) {
    if (!note_) return;
    note_->remainingSeconds -= seconds;
    // A note shown for 0 seconds lasts until the next step().
    if (note_->remainingSeconds <= 0) note_.reset();
}

}  // namespace engine
