/*
 * Follows a stage report from AccountManager::LevelSet through the stored request queue and an
 * enciphered POST to a real server on the loopback, then back to the caller's callback and the
 * removal from the queue. A typical test puts a report in the store, makes the client with
 * MakeWebApiClient() and steps frames until the queue or the results change. The client reaches
 * the queue through the store installed in Upward<WebApiQueueStore>, so a store has to be
 * connected before the first report. The cipher and the reading of answers are checked by direct
 * calls, with no server or game.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/codec/serializer.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/io/file_system.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/net/http_client.hpp"
#include "foundation/upward.hpp"
#include "game/connections.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "services/web_api/network_helper.hpp"
#include "services_fixture.hpp"

namespace {

using devserver::WebApiMode;

// Stands in for the player store's local-only data: the queue lives here and is written to a
// file the way "/lod" is, so a restart can read it back.
struct LocalOnlyStore : WebApiQueueStore {
    PackedLocalOnlyData data;
    // Rises by one when an entry is added and by one when it is removed, so a single report sent
    // without trouble leaves 2.
    int dirtyMarks = 0;

    PackedLocalOnlyData& Data() override { return data; }
    void MarkDirty() override { ++dirtyMarks; }
    // The slot gets a plain pointer to this object, so the slot must be emptied before the object
    // dies.
    void connect() { Upward<WebApiQueueStore>::Install(this); }
    size_t queued() const {
        // Both the holder and its list can be absent in fresh data; either counts as an empty
        // queue.
        if (!data.TheWebAPIRequestQueue || !data.TheWebAPIRequestQueue->TheQueue) return 0;
        return data.TheWebAPIRequestQueue->TheQueue->size();
    }
    // A failed ASSERT in this helper or in load() returns from the helper only, so the restart
    // test asserts on queued() itself before going on.
    void save(const std::filesystem::path& file) const {
        auto bytes = codec::encodeLz4(data);
        ASSERT_TRUE(engine::writeAll(file, std::string(bytes.begin(), bytes.end())));
    }
    void load(const std::filesystem::path& file) {
        auto text = engine::readAll(file);
        ASSERT_TRUE(text);
        // The span looks straight into text, which lives until the end of this function; the
        // decoded value is copied into data before that.
        auto decoded = codec::decodeLz4<PackedLocalOnlyData>(
            std::span(reinterpret_cast<const uint8_t*>(text->data()), text->size()));
        ASSERT_TRUE(decoded.ok() && decoded.value) << decoded.error;
        data = *decoded.value;
    }
};

class WebApiTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        store.connect();
    }
    void TearDown() override {
        // The timeout outlives the game object, so a test that shortened it must not leave it
        // short for the next one.
        NetworkHelper::SetRequestTimeoutForTests(20.0);
        // The game goes while the store is still installed. The slot is emptied after that, before
        // the store member is destroyed.
        ServicesTest::TearDown();
        Upward<WebApiQueueStore>::Install(nullptr);
    }
    // A finished normal-mode game of the given stage.
    void report(int level, std::function<void(bool)> done) {
        // The level and the callback vary between tests; the other values are fixed, so the body
        // of a request can be checked against known numbers.
        LevelReport r;
        r.BundleID = "com.brickvolley.test";
        r.MUID = "0f3c9a";
        r.Version = "1.0.0.3";
        r.Level = level;
        r.IsSuccess = true;
        r.BallCount = 42;
        r.TurnCount = 7;
        r.BallDataID = "BAL003";
        r.LevelGold = 120;
        r.Nation = "US";
        r.LastChanceCount = 1;
        r.DestroyedBlockCount = 30;
        r.TotalBlockCount = 31;
        r.Score = 2450;
        r.ItemUseCounts[0] = 1;
        r.ItemUseCounts[2] = 2;
        // Makes the game if there is none yet, but not the client, so the report stays in the
        // queue until the test asks for MakeWebApiClient().
        makeGame();
        AccountManager::Instance().LevelSet(r, std::move(done));
    }
    size_t sent() const { return server->received("/api3/").size(); }

    LocalOnlyStore store;
};

// One pair serves both directions: plain must encipher to base64, and base64 must decipher to
// plain. The 16-character text is the block edge: it fills one block exactly, so padding adds a
// whole second block.
struct CipherCase {
    const char* plain;
    const char* base64;
};

class CipherKnownAnswers : public ::testing::TestWithParam<CipherCase> {};

// Reference values from the openssl command line (aes-256-cbc, zero IV) with the test key.
INSTANTIATE_TEST_SUITE_P(Openssl, CipherKnownAnswers,
                         ::testing::Values(CipherCase{"", "fmyY2I0BjW+kANXIw0QIrQ=="},
                                           CipherCase{"hello", "fmQ5Zb2B6hwyx5X+TOnddQ=="},
                                           CipherCase{R"({"level":1,"muid":"abc"})",
                                                      "LsQXD5tTvTJ/DQSgu2I35I6sG67xA2RlM8i/1dufne0="},
                                           CipherCase{"0123456789abcdef",
                                                      "H3sxJ/GCd7Art0ltbmCANAT/RiuhhVe7uwKX/ZnZ1pU="}),
                         [](const auto& info) { return "Text" + std::to_string(info.index); });

TEST_P(CipherKnownAnswers, EnciphersAndDeciphersLikeTheServer) {
    auto sealed = NetworkHelper::AES_encrypt(GetParam().plain, kTestKey);
    ASSERT_TRUE(sealed.ok);
    EXPECT_EQ(sealed.bytes, GetParam().base64);
    auto opened = NetworkHelper::AES_decrypt(GetParam().base64, kTestKey);
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.bytes, GetParam().plain);
}

TEST(Cipher, BadInputIsAnErrorNotAText) {
    // The texts fail for different reasons: characters outside base64, a known answer with one
    // padding sign cut off, and well-formed base64 that does not decipher under the test key.
    const char* bad[] = {"not base64!", "fmyY2I0BjW+kANXIw0QIrQ=", "AAAAAAAAAAAAAAAAAAAAAA=="};
    for (const char* text : bad)
        EXPECT_FALSE(NetworkHelper::AES_decrypt(text, kTestKey).ok) << text;
    // AES-256 takes a 32-byte key; this one has 9 characters and must be refused rather than
    // padded or cut.
    EXPECT_FALSE(NetworkHelper::AES_encrypt("x", "short key").ok);
}

TEST_F(WebApiTest, AReportIsQueuedSentAndRemoved) {
    std::vector<bool> results;
    report(12, [&](bool ok) { results.push_back(ok); });
    // The client does not exist yet, so the report is in the store before any attempt to send it.
    EXPECT_EQ(store.queued(), 1u);
    EXPECT_EQ(store.dirtyMarks, 1);

    makeGame().MakeWebApiClient();
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    // Comparing the whole vector also proves that the callback ran once, not just that it was
    // given true.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(store.queued(), 0u);
    EXPECT_EQ(store.dirtyMarks, 2);

    auto got = server->received("/api3/");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/api3/LevelSet_vusk");
    // The path, content type and keys are compared exactly as they are sent, unusual spelling
    // included.
    EXPECT_EQ(got[0].contentType, "application/jsonoskea");
    auto body = nlohmann::json::parse(got[0].plain);
    // The exact count makes the test fail when a field is added to the body or dropped from it,
    // even one not checked below.
    EXPECT_EQ(body.size(), 19u);
    EXPECT_FALSE(body.contains("userData"));
    EXPECT_EQ(body["level"], 12);
    EXPECT_EQ(body["sueccessyn"], "Y");
    EXPECT_EQ(body["balltype"], "BAL003");
    EXPECT_EQ(body["nation"], "US");
    EXPECT_EQ(body["score"], 2450);
    // Item keys count from one: ItemUseCounts[2], set to 2 in report(), arrives as item3.
    EXPECT_EQ(body["item3"], 2);
    EXPECT_TRUE(body["ballcnt"].is_number_integer());
}

TEST_F(WebApiTest, AReportKeptAcrossARestartIsSentThenWithoutCallback) {
    engine::setNetworkReachableForTests(false);
    int calls = 0;
    report(3, [&](bool) { ++calls; });
    makeGame().MakeWebApiClient();
    step(120);  // six checks with no network
    // Being offline is not a failed try: nothing is sent, the callback is not told false, and the
    // report simply waits.
    EXPECT_EQ(sent(), 0u);
    EXPECT_EQ(calls, 0);
    const auto lod = folders->root() / "lod.bin";
    store.save(lod);

    // Next run: a fresh engine and a store read back from the file.
    resetEngine();
    // Assigning in place empties the queue and keeps the object's address, so what is found below
    // can only have come from the file.
    store = LocalOnlyStore{};
    store.load(lod);
    store.connect();
    ASSERT_EQ(store.queued(), 1u);
    engine::setNetworkReachableForTests(true);
    makeGame().MakeWebApiClient();
    ASSERT_TRUE(runUntil([&] { return store.queued() == 0; }));
    EXPECT_EQ(sent(), 1u);
    // The callback belonged to the first run and is not in the saved data, so the restored report
    // is sent with nobody to tell.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(nlohmann::json::parse(server->received("/api3/")[0].plain)["level"], 3);
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct FailureCase {
    const char* name;
    WebApiMode mode;
};

class WebApiFailure : public WebApiTest, public ::testing::WithParamInterface<FailureCase> {};

INSTANTIATE_TEST_SUITE_P(Kept, WebApiFailure,
                         ::testing::Values(FailureCase{"ServerError", WebApiMode::ServerError},
                                           FailureCase{"AnswerThatDoesNotDecipher", WebApiMode::Garbage},
                                           FailureCase{"HangPastTheTimeout", WebApiMode::Hang}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each failed try is retried every few seconds; the log gets one error for the streak and one line
// when it ends, whatever kind of failure it is.
TEST_P(WebApiFailure, TheReportStaysQueuedAndGoesOutOnceTheServerAnswers) {
    std::vector<std::string> apiErrors, apiInfos;
    // The sink writes to the vectors above, so it must come off on every way out, a failed ASSERT
    // included. Declared after them, this object is destroyed first.
    struct SinkReset {
        ~SinkReset() { engine::setLogSink(nullptr); }
    } sinkReset;
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (line.find("web api:") == std::string_view::npos) return;
        (level == engine::LogLevel::Error ? apiErrors : apiInfos).emplace_back(line);
    });
    // The client gives up after 0.5 s, well before the server's 2.5 s hang limit, so the hanging
    // case ends by the client's own timeout.
    NetworkHelper::SetRequestTimeoutForTests(0.5);
    server->setHangLimitMs(2500);
    server->setWebApiMode(GetParam().mode);
    std::vector<bool> results;
    report(5, [&](bool ok) { results.push_back(ok); });
    makeGame().MakeWebApiClient();
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(store.queued(), 1u);
    // The sending mark must be cleared after a failure too, or the later checks would find a
    // request still under way and never retry.
    EXPECT_FALSE(NetworkHelper::Instance()->isSendingRequestQueue());
    // The same callback is called again for each try, so three results mean three tries of one
    // report.
    ASSERT_TRUE(runUntil([&] { return results.size() >= 3; }, 20.0));
    EXPECT_EQ(apiErrors.size(), 1u);

    server->setWebApiMode(WebApiMode::Accept);
    ASSERT_TRUE(runUntil([&] { return store.queued() == 0; }, 10.0));
    EXPECT_EQ(results.back(), true);
    // Writing i + 1 < size() leaves out the last result, the success, and cannot wrap below zero
    // as size() - 1 would on an empty vector.
    for (size_t i = 0; i + 1 < results.size(); ++i)
        EXPECT_FALSE(results[i]);
    EXPECT_EQ(apiErrors.size(), 1u);
    ASSERT_EQ(apiInfos.size(), 1u);
    EXPECT_NE(apiInfos[0].find("answers again"), std::string::npos);
}

TEST_F(WebApiTest, ADirectRequestSkipsTheQueue) {
    std::vector<std::string> answers;
    makeGame().MakeWebApiClient();
    engine::setNetworkReachableForTests(false);
    NetworkHelper::Request("LevelSet_vusk", "POST", R"({"level":0})",
                           [&](const std::string& a) { answers.push_back(a); });
    // No frame has run since the call, so the handler was called from inside Request().
    EXPECT_EQ(answers, std::vector<std::string>{"error"});  // at once, with no network

    engine::setNetworkReachableForTests(true);
    NetworkHelper::Request("LevelSet_vusk", "POST", R"({"level":0})",
                           [&](const std::string& a) { answers.push_back(a); });
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(nlohmann::json::parse(answers[1])["STATUS"], true);
    EXPECT_EQ(store.queued(), 0u);
    EXPECT_EQ(server->received("/api3/")[0].plain, R"({"level":0})");
}

TEST_F(WebApiTest, RefusedReportIsRemovedWithoutCallback) {
    server->setWebApiMode(WebApiMode::Refuse);
    int calls = 0;
    report(1, [&](bool) { ++calls; });
    makeGame().MakeWebApiClient();
    ASSERT_TRUE(runUntil([&] { return store.queued() == 0; }));
    // A few more frames give a late callback or a second send the chance to show up before both
    // are ruled out.
    step(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sent(), 1u);
}

TEST_F(WebApiTest, ReportsGoOutInOrderOneAtATimeAndChecksAreFiveRealSecondsApart) {
    report(1, nullptr);
    report(2, nullptr);
    makeGame().MakeWebApiClient();
    // The first check needs no 5 s wait.
    ASSERT_TRUE(runUntil([&] { return store.queued() == 1; }, 5.0, 0.01));
    // Steps of 0.01 s keep the engine clock fine enough to show that the first report left within
    // its first second.
    EXPECT_LT(engine::Time::realtimeSinceStartup(), 1.0);
    EXPECT_EQ(sent(), 1u);

    // A raised time scale does not bring the next check forward.
    engine::Time::setTimeScale(2.334f);
    // At a scale of 2.334 these 3 s are about 7 s of scaled time. A wait counted in scaled time
    // would be over its 5 s by now, and the second report would be gone.
    step(60, 0.05);  // 3 s of real time
    EXPECT_EQ(store.queued(), 1u);
    ASSERT_TRUE(runUntil([&] { return store.queued() == 0; }));
    auto got = server->received("/api3/");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(got[0].plain)["level"], 1);
    EXPECT_EQ(nlohmann::json::parse(got[1].plain)["level"], 2);
}

// The real player store: the queue goes into its "/lod" and comes back from it on the next run.
TEST_F(WebApiTest, WithThePlayerStoreTheQueueLivesInLocalOnlyDataAcrossARestart) {
    // Empties the slot that SetUp filled, so the reports go to the player's own data and not to
    // the fixture's store.
    Upward<WebApiQueueStore>::Install(nullptr);
    engine::KeyValueStore settings(folders->root() / "settings.json");
    // The device keeps a pointer to this local object, so the game has to be reset before the
    // function returns.
    UserData::Device().Settings = &settings;
    UserData::Device().UniqueId = [] { return std::string("device-1"); };
    ConnectGame();
    engine::setNetworkReachableForTests(false);

    makeGame();  // loads (or makes) the state and starts the client
    UserData* user = UserData::Instance();
    report(9, nullptr);
    EXPECT_TRUE(user->IsDirtyLocalOnlyData);
    // Writes the marked data out now; the next run can restore only what reached the settings
    // store.
    user->CheckDirtyLocalOnlyData();
    step(20);
    EXPECT_EQ(sent(), 0u);

    resetEngine();
    engine::setNetworkReachableForTests(true);
    makeGame();
    // The restart replaced the player data, so the earlier pointer must not be used again.
    user = UserData::Instance();
    ASSERT_EQ(user->LocalOnlyRecordsForTests().TheWebAPIRequestQueue->TheQueue->size(), 1u);
    ASSERT_TRUE(
        runUntil([&] { return user->LocalOnlyRecordsForTests().TheWebAPIRequestQueue->TheQueue->empty(); }));
    EXPECT_EQ(sent(), 1u);
    // Removing the entry marks the data too; without that the sent report would come back on the
    // next run.
    EXPECT_TRUE(user->IsDirtyLocalOnlyData);

    ResetGame();  // before the settings store goes
}

TEST(LevelSetAnswer, ResultFromTheAnswerText) {
    // An empty calls list means the handler is not called at all, which differs from a call with
    // false. A STATUS of false is a refusal and stays silent; unreadable text or a STATUS that is
    // not a boolean reports a failure.
    struct Case {
        const char* text;
        std::vector<bool> calls;
    } cases[] = {
        {"error", {false}},
        {R"({"STATUS":true})", {true}},
        {R"({"STATUS":false,"RESDATA":{"result":0}})", {}},
        {"", {false}},
        {R"({"STATUS":"yes"})", {false}},
        {"[1,2]", {false}},
    };
    for (const auto& c : cases) {
        std::vector<bool> calls;
        AccountManager::HandleLevelSetAnswer(c.text, [&](bool ok) { calls.push_back(ok); });
        EXPECT_EQ(calls, c.calls) << c.text;
        AccountManager::HandleLevelSetAnswer(c.text, nullptr);  // no handler: nothing to call
    }
}

}  // namespace

// Without a server every queue check fails: one error when the streak starts, one line when it ends.
TEST_F(WebApiTest, ANoServerStreakIsLoggedOnceAndItsEndOnce) {
    std::vector<std::string> apiErrors, apiInfos;
    auto& http = engine::HttpClient::shared();
    std::size_t before = http.failureStreak();  // an earlier test's streak, if any
    // Counts the failures since this test began. With before at 3, a success drops the streak to
    // 0; without the reset, 0 - 3 would wrap to a huge unsigned number and end the wait at once.
    auto tries = [&] {
        if (http.failureStreak() < before) before = 0;  // that streak ended
        return http.failureStreak() - before;
    };
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (line.find("web api:") == std::string_view::npos) return;
        (level == engine::LogLevel::Error ? apiErrors : apiInfos).emplace_back(line);
    });
    const std::string live = GameSettings::Current().webApiUrl;
    GameSettings::Current().webApiUrl = "http://127.0.0.1:1";  // nothing listens there
    report(1, nullptr);
    makeGame().MakeWebApiClient();
    // Frames of 0.5 s pass the 5 s between checks in about ten steps, so four tries fit well
    // inside the wall-clock limit.
    ASSERT_TRUE(runUntil([&] { return tries() >= 4; }, 20.0, 0.5));
    EXPECT_EQ(apiErrors.size(), 1u);
    EXPECT_EQ(store.queued(), 1u);
    // The running client picks up the address for its next try; it does not have to be made again.
    GameSettings::Current().webApiUrl = live;
    ASSERT_TRUE(runUntil([&] { return store.queued() == 0; }, 20.0, 0.5));
    EXPECT_EQ(apiErrors.size(), 1u);
    ASSERT_EQ(apiInfos.size(), 1u);
    EXPECT_NE(apiInfos[0].find("answers again"), std::string::npos);
    engine::setLogSink(nullptr);
}
