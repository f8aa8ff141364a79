/*
 * Checks which addresses LinkOpener passes to the browser, which it turns into a note on the
 * NoteBoard, and which it refuses. Each test builds its own board and opener and puts a lambda in
 * place of the browser, so the test sees the exact string handed over and decides whether the call
 * succeeds.
 */
#include "engine/platform/link_opener.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(LinkOpener, OnlyWebPagesAndMailReachTheBrowser) {
    engine::NoteBoard notes;
    engine::LinkOpener links(notes);
    std::vector<std::string> opened;
    links.setBrowserForTests([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(links.open("https://example.com/mobile/privacypolicyEN.html"));
    // The scheme matches whatever its case, and the list below shows the address goes on
    // unchanged.
    EXPECT_TRUE(links.open("HTTP://example.com/"));
    EXPECT_TRUE(links.open("mailto:support@brickvolley.dev?subject=User%20ID"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "https://a b",
                            "http://x/\n--x", "", "http://", "; rm -rf /", "intent://x", "mailto:",
                            "mailto:a@b.dev?subject=two words"}) {
        EXPECT_FALSE(links.open(bad)) << bad;
    }
    // Comparing the whole list also catches an address that was refused by return value but still
    // reached the browser.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/mobile/privacypolicyEN.html",
                                                "HTTP://example.com/",
                                                "mailto:support@brickvolley.dev?subject=User%20ID"}));
    EXPECT_FALSE(notes.current());
}

TEST(LinkOpener, StorePagesAndSharesBecomeANoteThatFades) {
    engine::NoteBoard notes;
    engine::LinkOpener links(notes);
    bool browserUsed = false;
    links.setBrowserForTests([&](const std::string&) { return browserUsed = true; });
    EXPECT_TRUE(links.open("market://details?id=com.brickvolley.dev"));
    EXPECT_FALSE(browserUsed);
    ASSERT_TRUE(notes.current());
    EXPECT_EQ(notes.current()->text, "Store page: market://details?id=com.brickvolley.dev");
    links.share("Brick Volley", "https://play.google.com/store/apps/details?id=x", "Share Via");
    EXPECT_EQ(notes.current()->text, "Shared: Brick Volley");
    // The steps add up: the share note still stands after 2.0 and is gone after 3.5.
    notes.step(2.0);
    EXPECT_TRUE(notes.current());
    notes.step(1.5);
    EXPECT_FALSE(notes.current());
}

TEST(LinkOpener, BrowserFailureIsReported) {
    engine::NoteBoard notes;
    engine::LinkOpener links(notes);
    links.setBrowserForTests([](const std::string&) { return false; });
    EXPECT_FALSE(links.open("https://example.com/"));
}
