#include "engine/platform/link_opener.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(LinkOpener, OnlyWebPagesReachTheBrowser) {
    engine::LinkOpener links;
    std::vector<std::string> opened;
    links.setBrowserForTests([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(links.open("https://example.com/mobile/privacypolicyEN.html"));
    EXPECT_TRUE(links.open("HTTP://example.com/"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "https://a b",
                            "http://x/\n--x", "", "http://", "; rm -rf /", "intent://x"}) {
        EXPECT_FALSE(links.open(bad)) << bad;
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/mobile/privacypolicyEN.html",
                                                "HTTP://example.com/"}));
    EXPECT_FALSE(links.note());
}

TEST(LinkOpener, StorePagesAndSharesBecomeANoteThatFades) {
    engine::LinkOpener links;
    bool browserUsed = false;
    links.setBrowserForTests([&](const std::string&) { return browserUsed = true; });
    EXPECT_TRUE(links.open("market://details?id=com.brickvolley.dev"));
    EXPECT_FALSE(browserUsed);
    ASSERT_TRUE(links.note());
    EXPECT_EQ(links.note()->text, "Store page: market://details?id=com.brickvolley.dev");
    links.share("Brick Volley", "https://play.google.com/store/apps/details?id=x", "Share Via");
    EXPECT_EQ(links.note()->text, "Shared: Brick Volley");
    links.step(2.0);
    EXPECT_TRUE(links.note());
    links.step(1.5);
    EXPECT_FALSE(links.note());
}

TEST(LinkOpener, BrowserFailureIsReported) {
    engine::LinkOpener links;
    links.setBrowserForTests([](const std::string&) { return false; });
    EXPECT_FALSE(links.open("https://example.com/"));
}
