// Runs the bake tool on a copy of the designer data with one fault put in, and on the real data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// status holds what pclose returns, a wait status and not a plain exit code, so compare it with 0
// alone. It stays -1 when the shell could not be started.
struct BakeRun {
    int status;
    std::string output;
};

// Paths are ours (build and temporary folders), never outside input.
BakeRun runBake(const fs::path& assets, const fs::path& out) {
    // The single quotes keep a path with spaces as one shell word. popen captures standard output
    // alone, so 2>&1 folds the error stream into it and the tests can search the messages.
    std::string cmd = std::string("'") + BV_BIN_DIR + "/bake' --assets '" + assets.string() +
                      "' --generated '" + (fs::path(BV_BIN_DIR).parent_path() / "generated").string() +
                      "' --out '" + out.string() + "' 2>&1";
    BakeRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.output += buf;
    // pclose waits for the tool to end. The loop above must drain the pipe first, or a tool still
    // writing would lose its reader and fail for that reason.
    r.status = pclose(p);
    return r;
}

// A file that cannot be opened gives an empty text and no error; replaceOnce then fails because it
// finds no match.
std::string readFile(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Changes the first match and leaves later ones alone. ASSERT_NE returns from this helper, not
// from the calling test, so after a missed match the test goes on with unchanged data, with the
// failure already recorded.
void replaceOnce(const fs::path& p, const std::string& from, const std::string& to) {
    std::string text = readFile(p);
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << p;
    text.replace(at, from.size(), to);
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before the tool starts.
    std::ofstream(p, std::ios::trunc) << text;
}

class BakeFixture : public testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a '/', which would leave its parent folder behind in /tmp.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process ID and the test name give tests that run side by side separate folders.
        // StopsWithFileRowAndReason/duplicate_id ends in StopsWithFileRowAndReason_duplicate_id.
        root_ = fs::temp_directory_path() / ("bake_test_" + std::to_string(::getpid()) + "_" + name);
        // Files left by an aborted run with the same process ID would make the copy below fail, as
        // it does not overwrite.
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(fs::path(BV_SOURCE_DIR) / "assets", root_ / "assets", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

// One fault and the message it must cause. from has to match the file's text exactly, spaces
// included, so reformatting the designer data can break a case.
struct BrokenCase {
    const char* name;
    const char* file;  // under assets/
    const char* from;
    const char* to;
    const char* expected;  // part of the message
};

class BrokenData : public BakeFixture, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenData, StopsWithFileRowAndReason) {
    const BrokenCase& c = GetParam();
    replaceOnce(root_ / "assets" / c.file, c.from, c.to);
    BakeRun r = runBake(root_ / "assets", root_ / "out");
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("bake: error: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(fs::path(c.file).filename().string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(root_ / "out" / "tables")) << "nothing is written from broken data";
}

// Rows in the messages count from 0: BLK002 becomes a second BLK001 in row 1. Dropping one dot
// from an 11-cell map line leaves 10, and moving TurnMin from 13 to 14 leaves turn 13 uncovered.
const BrokenCase kBroken[] = {
    {"duplicate_id", "tables/bricks.json", "\"ID\": \"BLK002\"", "\"ID\": \"BLK001\"",
     "row 1 (BLK001): ID BLK001 occurs twice"},
    {"duplicate_json_key", "tables/balls.json", "\"Price\": 500,", "\"Price\": 500, \"Price\": 600,",
     "row 1: key \"Price\" occurs twice in one object"},
    {"not_json", "tables/items.json", "[", "[[", "is not valid JSON"},
    {"named_id_missing", "tables/market.json", "\"SHOP12\"", "\"SHOP99\"",
     "the game needs a row with ID SHOP12"},
    {"star_scores_reversed", "tables/stages_A.json", "\"Star2Score\": 230", "\"Star2Score\": 900",
     "row 0 (stage0001): needs 0 < Star2Score <= Star3Score"},
    {"map_too_narrow", "maps/A/stage0002.json", "\"2 2 2 . . . . . 2 2 2\"", "\"2 2 2 . . . . 2 2 2\"",
     "must be 11 cells wide, not 10"},
    {"unknown_brick_in_map", "maps/A/stage0001.json", "BLK038", "BLK777",
     "brick BLK777 is not in the brick table"},
    {"big_brick_cover_missing", "maps/A/stage0007.json", "BLK004:12 + . .", "BLK004:12 . . .",
     "the cells covered by BLK004 must be marked +"},
    {"bundle_names_unknown_item", "tables/daily_rewards.json", "\"ITM003\": 1", "\"ITM999\": 1",
     "CustomData names ITM999, which is neither gold nor an item"},
    {"bundle_quantity_not_integer", "tables/market.json", "\"gold\": 2000", "\"gold\": \"lots\"",
     "CustomData quantity of gold must be a positive integer"},
    {"text_missing_in_a_language", "text/common/th.json", "\"COMMON_02\": \"ไม่\",", "",
     "COMMON_02: text is missing in this language"},
    {"placeholder_lost", "text/common/de.json", "\"Tag {0}\"", "\"Tag\"",
     "placeholders differ from the English text"},
    {"text_key_in_two_groups", "text/items/en.json", "\"ITEM_NAME_001\"", "\"COMMON_01\": \"Yes\", \"ITEM_NAME_001\"",
     "COMMON_01: key is defined twice: also in"},
    {"text_format_broken", "text/common/en.json", "\"Day {0}\"", "\"Day {0:Q}\"",
     "not a well-formed format: unknown number format Q"},
    {"unknown_member", "tables/balls.json", "\"SizeInt\": 1,", "\"SizeInt\": 1, \"Speed\": 3,",
     "unknown member Speed"},
    {"infinity_gap", "tables/infinity.json", "\"TurnMin\": 13", "\"TurnMin\": 14", "TurnMin must be 13"},
};

// GoogleTest takes letters, digits and underscores in these names, and they must be unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(Bake, BrokenData, testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BakeFixture, RealDataBakesEveryAsset) {
    BakeRun r = runBake(root_ / "assets", root_ / "out");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name :
         {"tables/BlockDataCollection.bytes", "tables/BlockColorDataCollection.bytes",
          "tables/BallDataCollection.bytes", "tables/StageDataCollection_0.bytes",
          "tables/StageDataCollection_1.bytes", "tables/InfinityStageDataCollection.bytes",
          "tables/GameSettingDataCollection.bytes", "tables/MarketDataCollection.bytes",
          "tables/ItemDataCollection.bytes", "tables/LocalizationDataCollection.bytes",
          "tables/DailyRewardDataCollection.bytes", "tables/SoundDataCollection.bytes", "MapData/stage0001",
          "MapData/stage0240", "MapData_B/stage0240", "InfinityMapData/inf001"})
        EXPECT_TRUE(fs::exists(root_ / "out" / name)) << name;
    // A stale map of an earlier bake is removed.
    std::ofstream(root_ / "out/MapData/stage9999") << "old";
    // The second run writes into the folder the first one filled, which is what gives it a stale
    // file to clear.
    ASSERT_EQ(runBake(root_ / "assets", root_ / "out").status, 0);
    EXPECT_FALSE(fs::exists(root_ / "out/MapData/stage9999"));
}

}  // namespace
