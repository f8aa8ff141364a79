#pragma once
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Opens web pages in the system browser and stands in for the phone's store page and share
// sheet. Only http, https and store links ("market://", "itms-apps://") are accepted; web pages
// go through SDL_OpenURL, never a shell. Store pages and shares have no desktop counterpart, so
// they become a log line and a short on-screen note.
class LinkOpener {
public:
    // A small transient message. A renderer draws `text` in a rounded box near the bottom of the
    // screen while a note exists, fading out over its last half second.
    struct Note {
        std::string text;
        double remainingSeconds = 0.0;
    };

    static LinkOpener& shared();

    // False (and logged) for anything else than the accepted links, or when the browser fails.
    bool open(const std::string& url);
    void share(const std::string& subject, const std::string& text, const std::string& chooserTitle);

    // Called once a frame with the frame's real delta.
    void step(double seconds);
    const std::optional<Note>& note() const { return note_; }

    // Test seam: replaces SDL_OpenURL.
    void setBrowserForTests(std::function<bool(const std::string&)> browser) {
        browser_ = std::move(browser);
    }

private:
    void showNote(std::string text);

    std::optional<Note> note_;
    std::function<bool(const std::string&)> browser_;
};

}  // namespace engine
