/*
 * Tests the house banners from request to display against a local test server. A request shows the
 * cached banners first, then the server's answer replaces or clears them, and the images are
 * downloaded one by one into the cache folder. Rotation then picks only banners whose image is on
 * disk, and a link opens only if its scheme is allowed. The fixture itself supplies the country
 * code that the banner code asks for, so a test sets the country before it makes the request.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/io/file_system.hpp"
#include "engine/platform/link_opener.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/service_cache.hpp"
#include "foundation/upward.hpp"
#include "services_fixture.hpp"

namespace {

// It is both the test fixture and the service that the banner code calls for the country.
class BannerTest : public ServicesTest, public BannerServices {
protected:
    std::string CountryCode() override { return country; }
    // The base set-up comes first because the images are registered on its server.
    void SetUp() override {
        ServicesTest::SetUp();
        Upward<BannerServices>::Install(this);
        for (const char* name : {"a.png", "b.png", "c.png", "house1.png", "house2.png"})
            server->setImage(name, devserver::DevServer::makeBannerPng(32, 8, 0x2266AA, 0x113355));
    }
    // The fixture takes itself out before the base tears down, so nothing can call into it once it
    // is gone.
    void TearDown() override {
        Upward<BannerServices>::Install(nullptr);
        ServicesTest::TearDown();
    }
    std::string image(const std::string& name) const { return server->url() + "/images/" + name; }
    // Both conditions are needed: an empty queue does not mean the work is over while the working
    // flag is still up.
    bool downloadsDone() const {
        auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
        return b->loadBannerQueueCount == 0 && !b->queueWorking;
    }
    // Writes a cache file with one banner, as if an earlier visit had left it, so a test can start
    // from a cache without asking the server.
    void writeHouseCache(const std::string& imageUrl) {
        BannerInternalResponse cached;
        cached.STATUS = "OK";
        cached.RESDATA.emplace();
        BannerInternalBanner b;
        b.banner_url = imageUrl;
        b.target_url = "https://example.com/cached";
        cached.RESDATA->BANNERS = std::vector<BannerInternalBanner>{b};
        ASSERT_TRUE(service_cache::write(BannerManager::qzbnFilePath(), cached));
    }

    // A country that gets house banners; the tests for the others change it before the request.
    std::string country = "US";
};

// Runs once for each country code that must get no house banners.
class NoHouseBanners : public BannerTest, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Countries, NoHouseBanners, ::testing::Values("KR", "JP", "AA"));

// The cache is written first so that its removal can be seen. The ten frames give a wrongly sent
// request time to reach the server.
TEST_P(NoHouseBanners, AreNotRequestedAndTheirCacheIsRemoved) {
    country = GetParam();
    writeHouseCache(image("house1.png"));
    auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
    b->RequestBannerInternal();
    step(10);
    EXPECT_TRUE(server->received("/api/").empty());
    EXPECT_FALSE(engine::fileExists(BannerManager::qzbnFilePath()));
}

TEST_F(BannerTest, HouseBannersAreFetchedCachedAndTheirImagesDownloaded) {
    server->setHouseBanners({{image("house1.png"), "https://example.com/one"},
                             {image("house2.png"), "market://details?id=com.example.two"}});
    auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
    b->RequestBannerInternal();
    // The banner list can be there before its images are, so the wait covers both.
    ASSERT_TRUE(runUntil([&] { return b->internalBanner && downloadsDone(); }));

    auto asked = server->received("/api/HouseBannerGet_KL4");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].contentType, "application/json");
    // The body is compared as text, so the order of the keys and the indentation count too.
    EXPECT_EQ(
        asked[0].body,
        "{\n  \"market_div\": \"AOS\",\n  \"bundle_id\": \"com.brickvolley.test\",\n  \"nation\": \"US\"\n}");
    ASSERT_EQ(b->internalBanner->size(), 2u);
    EXPECT_EQ((*b->internalBanner)[1].adlink, "market://details?id=com.example.two");
    EXPECT_EQ((*b->internalBanner)[1].adimgurl, image("house2.png"));
    for (const auto& banner : *b->internalBanner) {
        EXPECT_TRUE(banner.HasTextureOnDisk());
        EXPECT_TRUE(banner.Texture());
    }
    EXPECT_TRUE(service_cache::read<BannerInternalResponse>(BannerManager::qzbnFilePath()));

    // The next visit: the server has none, so the cache goes and none are shown.
    server->setHouseBanners({});
    // The same manager asks again, so it starts with banners in memory and a cache on disk, and
    // the empty answer has to clear both.
    b->RequestBannerInternal();
    // The cache shows its banners first; the empty answer takes them away when it arrives, which under
    // load can be some frames after the server saw the request.
    ASSERT_TRUE(runUntil([&] { return server->received("/api/").size() == 2 && !b->internalBanner; }));
    EXPECT_FALSE(engine::fileExists(BannerManager::qzbnFilePath()));
}

// A failed fetch and an empty answer differ: both take the banners off the screen, but only the
// empty answer deletes the cache. After a failure the next visit can still start from it.
TEST_F(BannerTest, WithoutNetworkTheCachedHouseBannersShowUntilTheFetchFailsAndTheCacheStays) {
    writeHouseCache(image("house1.png"));
    GameSettings::Current().houseBannerUrl = "http://127.0.0.1:1";
    auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
    b->RequestBannerInternal();
    // No frame has run since the request, so the cache must be read inside the call itself.
    ASSERT_TRUE(b->internalBanner);  // shown from the cache straight away
    EXPECT_EQ((*b->internalBanner)[0].adlink, "https://example.com/cached");
    ASSERT_TRUE(runUntil([&] { return !b->internalBanner; }));
    EXPECT_TRUE(engine::fileExists(BannerManager::qzbnFilePath()));
}

TEST_F(BannerTest, ImagesDownloadOneAtATimeAndOnlyCompleteOnesAreKept) {
    // The delay keeps each download open long enough for a second one to overlap it, which the
    // server's count of concurrent images would then show.
    server->setImageDelayMs(80);
    auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
    std::vector<LumeoBannerData> banners = {
        {"https://example.com/a", image("a.png")},
        {"", image("b.png")},  // no link: never downloaded, so never shown
        {"https://example.com/c", image("c.png")},
        {"https://example.com/missing", image("missing.png")},
        {"https://example.com/f", std::string("file:///etc/hostname")},
    };
    b->SetBannerData(banners);
    // Four of the five are queued: only the one without a link is left out. The file address is
    // queued too but never reaches the server, which therefore sees three requests: a, c and
    // missing.
    EXPECT_EQ(b->loadBannerQueueCount, 4);
    ASSERT_TRUE(runUntil([&] { return downloadsDone() && server->received("/images/").size() == 3; }, 10.0));
    step(3);
    EXPECT_EQ(server->maxConcurrentImages(), 1);
    EXPECT_TRUE(banners[0].HasTextureOnDisk());
    EXPECT_FALSE(banners[1].HasTextureOnDisk());
    EXPECT_TRUE(banners[2].HasTextureOnDisk());
    EXPECT_FALSE(banners[3].HasTextureOnDisk());  // a 404 leaves nothing behind
    EXPECT_FALSE(banners[4].HasTextureOnDisk());
    // Nothing half-written lies about in the cache folder.
    for (const auto& e : std::filesystem::directory_iterator(engine::cacheFolder()))
        EXPECT_EQ(e.path().filename().string().size(), 32u) << e.path();

    // Banners already on disk are not fetched again; the missing one is tried again.
    b->SetBannerData(banners);
    // Of the five, b has no link and a and c are on disk, which leaves the missing one and the
    // file address.
    EXPECT_EQ(b->loadBannerQueueCount, 2);
}

// The step grows by one with each try, and an index past the end goes back to 0 rather than to the
// remainder. From -1 the tries are 0, 2, then 5 becoming 0, then 4, then 9 becoming 0. After as
// many tries as there are banners it gives up, so index 1 can be missed although its image is
// there.
TEST_F(BannerTest, RotationTriesGrowingStepsWrappingToTheStart) {
    auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
    std::vector<LumeoBannerData> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({"https://example.com/" + std::to_string(i), image("p" + std::to_string(i) + ".png")});
    b->currentBanner = five;
    // Only this banner has a file. Its content does not matter here, because the choice depends on
    // the file being there.
    ASSERT_TRUE(engine::writeAll(five[1].TextureFile(), "x"));

    struct Case {
        int startIdx;
        std::optional<int> answer;
        int endIdx;
    } cases[] = {
        {-1, std::nullopt, 0},  // tries 0, 2, 0, 4 and 0: the one on disk is skipped
        {0, 1, 1},
        {4, std::nullopt, 0},  // tries 0, 2, 0, 4, 0
    };
    for (const auto& c : cases) {
        b->currentIdx = c.startIdx;
        // Set to a banner that no case answers, so the checks can tell a cleared or replaced value
        // from one left alone.
        b->lastBanner = five[3];
        auto got = b->GetNextBanner();
        EXPECT_EQ(b->currentIdx, c.endIdx) << c.startIdx;
        if (c.answer) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, five[*c.answer]);
            EXPECT_EQ(b->lastBanner, five[*c.answer]);
        } else {
            EXPECT_FALSE(got);
            EXPECT_FALSE(b->lastBanner);
        }
    }
    b->currentBanner.clear();
    b->lastBanner = five[1];
    EXPECT_FALSE(b->GetNextBanner());
    EXPECT_EQ(b->lastBanner, five[1]);  // unchanged with no banners
}

TEST(BannerLink, OnlyWebAndStoreLinksAreOpened) {
    std::vector<std::string> opened;
    engine::LinkOpener::shared().setBrowserForTests([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://example.com/x", true}, {"http://example.com/x", true}, {"market://details?id=a.b", true},
        {"file:///etc/passwd", false},   {"javascript:alert(1)", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenBannerLink(LumeoBannerData{std::string(c.link), std::string("http://img")}), c.opens)
            << c.link;
    engine::LinkOpener::shared().setBrowserForTests(nullptr);
    EXPECT_EQ(opened.size(), 2u);  // store links become a note, not a browser call
}

}  // namespace
