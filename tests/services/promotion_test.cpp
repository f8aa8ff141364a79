/*
 * Runs the promotion manager against a local development server to see which configuration is in
 * force: the cached one, the fetched one or the defaults. A test writes the cache file and the
 * server's answer first, then makes the manager and waits for its update and the banner downloads.
 * The server's record of requests shows which images were asked for. The other tests cover a dead
 * address, damaged cache files and the JSON reader on its own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/io/file_system.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "services/service_cache.hpp"
#include "services_fixture.hpp"

namespace {

class PromotionTest : public ServicesTest {
protected:
    std::string image(const std::string& name) const { return server->url() + "/images/" + name; }
    // Fills only the androad list; the iosad one stays unset.
    static LumeoConfig config(int64_t time, int bonus, int spacing, std::vector<LumeoBannerData> banners) {
        LumeoConfig c;
        c.time = time;
        c.goldBonusPercent = bonus;
        c.adshowplaycount = spacing;
        c.androad = std::move(banners);
        return c;
    }
    // Writes the document the server hands out. A missing banner list becomes an empty array and a
    // missing link an empty string, so the reader meets no nulls here.
    static std::string json(const LumeoConfig& c) {
        nlohmann::json banners = nlohmann::json::array();
        for (const auto& b : c.androad.value_or(std::vector<LumeoBannerData>{}))
            banners.push_back({{"adlink", b.adlink.value_or("")}, {"adimgurl", b.adimgurl.value_or("")}});
        return nlohmann::json{{"goldBonusPercent", c.goldBonusPercent},
                              {"adshowplaycount", c.adshowplaycount},
                              {"androad", banners},
                              {"time", c.time}}
            .dump();
    }
    LumeoManager* runFetch() {
        auto* m = madeService(&Game::MakePromotion, &LumeoManager::Instance);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(runUntil([m] { return m->updateFinished(); }));
        // Let the banner downloads that the configuration queued finish.
        runUntil([] {
            // Both conditions are needed: the queue can be empty while its last download is still
            // being worked on.
            auto* b = madeService(&Game::MakeBanners, &BannerManager::Instance);
            return b->loadBannerQueueCount == 0 && !b->queueWorking;
        });
        return m;
    }
};

// The spacing expected is one more than the adshowplaycount in the configuration: 3 gives 4, and 9
// gives 10.
struct TimeCase {
    const char* name;
    int64_t serverTime;
    int bonus;
    int spacing;
    const char* imageRequested;
};

class PromotionTime : public PromotionTest, public ::testing::WithParamInterface<TimeCase> {};

INSTANTIATE_TEST_SUITE_P(Fetched, PromotionTime,
                         ::testing::Values(TimeCase{"SameTimeChangesNothing", 1000, 15, 4,
                                                    "/images/cached.png"},
                                           TimeCase{"NewTimeReplaces", 2000, 50, 10, "/images/fetched.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PromotionTime, TheFetchedConfigurationReplacesTheCachedOneOnlyWhenItsTimeDiffers) {
    server->setImage("cached.png", devserver::DevServer::makeBannerPng(64, 16, 0x336699, 0x112233));
    server->setImage("fetched.png", devserver::DevServer::makeBannerPng(64, 16, 0x993366, 0x331122));
    // The cache has to be on disk before the manager is made, so that it starts from bonus 15 and
    // count 3.
    LumeoManager::SaveConfig(config(1000, 15, 3, {{"https://example.com/a", image("cached.png")}}));
    // The served bonus is 50 and the count 9 in both cases; only the time varies. With time 1000,
    // equal to the cached one, 15 and 4 must stay in force although the values differ; with 2000
    // they become 50 and 10.
    server->setPromotionConfig(
        json(config(GetParam().serverTime, 50, 9, {{"https://example.com/b", image("fetched.png")}})));

    auto* m = runFetch();
    EXPECT_EQ(m->GoldBonusPercent(), GetParam().bonus);
    EXPECT_EQ(m->AdShowPlayCount(), GetParam().spacing);
    // The cached banners start downloading at once; the fetched ones only when they replace them.
    auto images = server->received("/images/");
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.front().path, "/images/cached.png");
    EXPECT_EQ(images.back().path, GetParam().imageRequested);
    auto asked = server->received("/lumeo/");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, std::string("cfg=") + kTestToken);
    // The fetched document is the cache of the next run either way.
    auto cached = service_cache::read<LumeoConfig>(LumeoManager::filePath());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->time, GetParam().serverTime);
}

TEST_F(PromotionTest, WithoutCacheOrNetworkTheDefaultsHold) {
    GameSettings::Current().promotionUrl = "http://127.0.0.1:1";  // nobody listens there
    auto* m = madeService(&Game::MakePromotion, &LumeoManager::Instance);
    // Before any answer the bonus is 20. After the failed fetch an empty configuration is in force
    // and the bonus is 0, while the spacing stays 0 + 1 = 1.
    EXPECT_EQ(m->AdShowPlayCount(), 1);
    EXPECT_EQ(m->GoldBonusPercent(), 20);
    runFetch();
    EXPECT_EQ(m->AdShowPlayCount(), 1);
    EXPECT_EQ(m->GoldBonusPercent(), 0);
}

TEST_F(PromotionTest, AnUnreadableCacheCountsAsNone) {
    GameSettings::Current().promotionUrl = "http://127.0.0.1:1";
    LumeoManager::SaveConfig(config(1000, 15, 3, {}));
    std::string good = *engine::readAll(LumeoManager::filePath());
    // Built from a valid file: cut short by three bytes, extended past its end, given a valid
    // start with a bad body, or given a wrong start. Each must be refused whole, not read in part.
    const std::string damaged[] = {
        "",
        "garbage that is not a record",
        good.substr(0, good.size() - 3),
        good + "tail",
        "BVSC1" + good.substr(5, 1) + std::string(40, '\xff'),
        "XXXX1" + good.substr(5),
    };
    for (const auto& bytes : damaged) {
        ASSERT_TRUE(engine::writeAll(LumeoManager::filePath(), bytes));
        EXPECT_FALSE(service_cache::read<LumeoConfig>(LumeoManager::filePath()));
    }
    auto* m = runFetch();
    EXPECT_EQ(m->GoldBonusPercent(), 0);  // a default configuration, not the damaged one
}

TEST(LumeoConfigJson, ReadsByNameAndRefusesWrongTypes) {
    auto c = ParseLumeoConfig(
        R"({"time":1767225600123,"goldBonusPercent":25,"androad":[{"adlink":"https://x","adimgurl":null}],"extra":1})");
    ASSERT_TRUE(c);
    // This time does not fit in 32 bits, so it also shows that the field is read at full width.
    EXPECT_EQ(c->time, 1767225600123);
    EXPECT_EQ(c->goldBonusPercent, 25);
    // A number that is absent reads as 0, a null string stays unset, and the unknown "extra" is
    // ignored.
    EXPECT_EQ(c->adshowplaycount, 0);
    ASSERT_TRUE(c->androad);
    EXPECT_EQ((*c->androad)[0].adlink, "https://x");
    EXPECT_FALSE((*c->androad)[0].adimgurl);
    EXPECT_FALSE(c->iosad);
    // One bad value rejects the whole document, even deep in a banner list. 99999999999 is a
    // number but too large for a 32-bit int, and it is refused rather than cut down.
    for (const char* bad : {"null", "", "[1]", R"({"time":"soon"})", R"({"androad":{}})",
                            R"({"goldBonusPercent":99999999999})", R"({"androad":[3]})"})
        EXPECT_FALSE(ParseLumeoConfig(bad)) << bad;
}

}  // namespace
