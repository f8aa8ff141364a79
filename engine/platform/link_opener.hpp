#pragma once
#include <functional>
#include <string>

#include "engine/platform/note_board.hpp"

namespace engine {

// Opens web pages in the system browser and stands in for the phone's store page and share
// sheet. Only http, https, mail ("mailto:") and store links ("market://", "itms-apps://") are
// accepted; web pages and mail go through SDL_OpenURL, never a shell. Store pages and shares have no desktop counterpart, so
// they become a log line and a short note on the note board.
class LinkOpener {
public:
    explicit LinkOpener(NoteBoard& notes = NoteBoard::shared()) : notes_(notes) {}
    static LinkOpener& shared();

    // False (and logged) for anything else than the accepted links, or when the browser fails.
    bool open(const std::string& url);
    void share(const std::string& subject, const std::string& text, const std::string& chooserTitle);

    // Test seam: replaces SDL_OpenURL.
    void setBrowserForTests(std::function<bool(const std::string&)> browser) {
        browser_ = std::move(browser);
    }

private:
    NoteBoard& notes_;
    std::function<bool(const std::string&)> browser_;
};

}  // namespace engine
