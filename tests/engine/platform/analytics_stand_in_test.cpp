/*
 * Drives two analytics front ends and the line log they share, then reads the log file back as
 * JSON to see what reached the disk. Both front ends drop events until they are ready, one after a
 * dependency check on a worker thread and the other after a start with an accepted key. The log
 * tests cover appends from several threads, the size limit, and writes that fail or were cut
 * short. The TestFolders object is declared before the log, so it is destroyed after it.
 */
#include "engine/platform/analytics_stand_in.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/io/file_system.hpp"
#include "engine/test_folders.hpp"

namespace {

// A missing file gives an empty list, while a line that isn't whole JSON makes parse throw and so
// fails the test.
std::vector<nlohmann::json> lines(const std::filesystem::path& f) {
    std::vector<nlohmann::json> out;
    std::ifstream in(f);
    for (std::string l; std::getline(in, l);)
        out.push_back(nlohmann::json::parse(l));
    return out;
}

}  // namespace

TEST(NamedEventAnalytics, CheckCompletesOnAWorkerThenEventsAreWritten) {
    TestFolders t;
    engine::AnalyticsLog log(engine::dataFolder() / "analytics.jsonl");
    engine::NamedEventAnalytics a(log);
    a.logEvent("Early");  // dropped: not checked yet
    std::thread::id ranOn;
    a.checkDependencies([&](bool ok) {
        EXPECT_TRUE(ok);
        ranOn = std::this_thread::get_id();
    });
    // The callback writes to a local variable from the other thread, so wait here before reading
    // it or leaving the scope.
    a.waitForCheck();
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(a.available());
    a.logEvent("GoldSpend_Total", {{"DataID", std::string("BAL002")}});
    a.logEvent("GameEndItem1_LastChanceUse",
               {{"Stage", std::string("12")}, {"LastChanceRealLogCount", std::int64_t{2}}});
    auto got = lines(log.file());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["sdk"], "named");
    EXPECT_EQ(got[0]["event"], "GoldSpend_Total");
    EXPECT_EQ(got[0]["params"]["DataID"], "BAL002");
    EXPECT_EQ(got[1]["params"]["LastChanceRealLogCount"], 2);
}

TEST(NamedEventAnalytics, FailedCheckKeepsItUnavailable) {
    TestFolders t;
    engine::AnalyticsLog log(engine::dataFolder() / "analytics.jsonl");
    engine::NamedEventAnalytics a(log);
    // Has to be set before the check starts. The result below begins as true, so a callback that
    // never ran would also fail the test.
    a.script().dependenciesAvailable = false;
    bool result = true;
    a.checkDependencies([&](bool ok) { result = ok; });
    a.waitForCheck();
    EXPECT_FALSE(result);
    a.logEvent("GameStart1");
    EXPECT_FALSE(engine::fileExists(log.file()));
}

TEST(StringMapAnalytics, StartsWithAWellFormedKeyAndNeverWritesIt) {
    TestFolders t;
    engine::AnalyticsLog log(engine::dataFolder() / "analytics.jsonl");
    engine::StringMapAnalytics a(log);
    a.logEvent("GameEnd", {{"StageTotal_First", "0"}});  // before start: dropped
    EXPECT_FALSE(a.start("short", true, true));
    EXPECT_FALSE(a.start("abcdefghij0123456789", true, true));
    ASSERT_TRUE(a.start("ABCDEFGHIJ0123456789", true, true));
    EXPECT_TRUE(a.crashReporting());
    a.logEvent("GameEnd", {{"StageTotal_First", "0"}});
    auto got = lines(log.file());
    // The accepted start leaves a line of its own ahead of the event; the event logged before it
    // left none.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]["event"], "GameEnd");
    EXPECT_EQ(got[1]["params"]["StageTotal_First"], "0");
    // Searches for the first half of the key, so a shortened copy would be found too.
    EXPECT_EQ(engine::readAll(log.file())->find("ABCDEFGHIJ"), std::string::npos);
}

TEST(AnalyticsLog, ConcurrentAppendsStayWholeLinesAndRollOver) {
    TestFolders t;
    // A line takes about 15 bytes with its newline, so 400 of them come to nearly 6000 and must
    // pass the 2000-byte limit.
    engine::AnalyticsLog log(engine::dataFolder() / "analytics.jsonl", 2000);
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w) {
        threads.emplace_back([&log, w] {
            for (int i = 0; i < 100; ++i)
                log.append(nlohmann::json{{"w", w}, {"i", i}}.dump());
        });
    }
    for (auto& th : threads)
        th.join();
    auto rolled = log.file();
    rolled += ".1";
    std::size_t total = lines(log.file()).size() + (engine::fileExists(rolled) ? lines(rolled).size() : 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, 400u);  // a roll-over drops the older half, never a partial line
    EXPECT_TRUE(engine::fileExists(rolled));
    EXPECT_LE(std::filesystem::file_size(log.file()), 2000u);
}

// A full disk mid-event, and a line torn by an earlier run: the file stays one whole event a line.
TEST(AnalyticsLog, AnEventIsWrittenWholeOrNotAtAll) {
    struct Case {
        const char* name;
        std::string before;         // what an earlier run left
        engine::WriteFault fault;   // on the first append of this run
        std::vector<int> expected;  // the "i" of every line afterwards
    };
    const std::vector<Case> cases = {
        {"disk full mid-event", "{\"i\":0}\n", engine::WriteFault::MidWrite, {0, 2}},
        {"torn by a crash", "{\"i\":0}\n{\"i\":", engine::WriteFault::None, {0, 1, 2}},
        {"only a torn line", "{\"i\":0", engine::WriteFault::None, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolders t;
        const auto file = engine::dataFolder() / "analytics.jsonl";
        ASSERT_TRUE(engine::writeAll(file, c.before));
        engine::AnalyticsLog log(file);
        // Armed after the file is prepared, so the fault strikes the append and not writeAll, and
        // cleared again before the second append.
        engine::injectWriteFaultForTests(c.fault);
        log.append(R"({"i":1})");
        engine::injectWriteFaultForTests(engine::WriteFault::None);
        log.append(R"({"i":2})");
        std::vector<int> got;
        std::ifstream in(file);
        for (std::string l; std::getline(in, l);) {
            // Parsing without exceptions lets a broken line count as -1, which then shows up in
            // the comparison.
            auto j = nlohmann::json::parse(l, nullptr, false);
            got.push_back(j.is_object() ? j.value("i", -1) : -1);
        }
        EXPECT_EQ(got, c.expected);
    }
}
