/*
 * Sorts a link by its prefix before anything acts on it: web and mail links go on to the browser
 * hook or SDL, store links become a log line and a note, and the rest is refused with an error.
 * classify() makes that choice and open() acts on it. share() checks nothing, since its text goes
 * no further than the log and the note board.
 */
#include "engine/platform/link_opener.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/log.hpp"

namespace engine {
namespace {

constexpr std::size_t kMaxUrl = 2048;

enum class LinkKind { Bad, Web, Store, Mail };

bool hasPrefixNoCase(const std::string& s, const char* p) {
    std::size_t n = std::char_traits<char>::length(p);
    if (s.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != p[i]) return false;
    }
    return true;
}

LinkKind classify(const std::string& url) {
    if (url.size() > kMaxUrl) return LinkKind::Bad;
    // No spaces or control bytes: the link is handed to another program.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return LinkKind::Bad;
    }
    if (hasPrefixNoCase(url, "http://") || hasPrefixNoCase(url, "https://")) return LinkKind::Web;
    if (hasPrefixNoCase(url, "market://") || hasPrefixNoCase(url, "itms-apps://")) return LinkKind::Store;
    if (hasPrefixNoCase(url, "mailto:")) return LinkKind::Mail;
    return LinkKind::Bad;
}

}  // namespace

LinkOpener& LinkOpener::shared() {
    static LinkOpener opener;
    return opener;
}

bool LinkOpener::open(const std::string& url) {
    switch (classify(url)) {
        case LinkKind::Bad:
            logError("links: refused to open a link that is not http, https, mail or a store page");
            return false;
        case LinkKind::Store:
            logInfo("links: store page ", url);
            notes_.show("Store page: " + url, 3.0, "store_page", {url});
            return true;
        case LinkKind::Web:
        case LinkKind::Mail:
            break;
    }
    // SDL_OpenURL returns 0 on success, so its result is compared rather than used as a bool.
    bool ok = browser_ ? browser_(url) : SDL_OpenURL(url.c_str()) == 0;
    if (!ok) logError("links: the browser did not open the page: ", browser_ ? "" : SDL_GetError());
    return ok;
}

void LinkOpener::share(const std::string& subject, const std::string& text, const std::string& chooserTitle) {
    logInfo("links: share (", chooserTitle, ") \"", subject, "\": ", text);
    notes_.show("Shared: " + subject, 3.0, "shared", {subject});
}

}  // namespace engine
