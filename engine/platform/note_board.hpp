#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The small transient message the stand-ins use to show in play what a phone would do outside
// the game (a store page opened, a share sheet, a sign-in, a notification arriving). A newer note
// replaces the older one.
class NoteBoard {
public:
    // A renderer draws `text` in a small rounded box near the bottom of the screen while a note
    // exists, fading it out over its last half second.
    // `id` names the message for a front end that words it itself (in the player's language, with
    // `args` filled in); `text` is the plain English form.
    struct Note {
        std::string text;
        double remainingSeconds = 0.0;
        std::string id;
        std::vector<std::string> args;
    };

    static NoteBoard& shared();

    void show(std::string text, double seconds = 3.0, std::string id = {}, std::vector<std::string> args = {});
    // Called once a frame with the frame's real delta.
    void step(double seconds);
    const std::optional<Note>& current() const { return note_; }

private:
    std::optional<Note> note_;
};

}  // namespace engine
