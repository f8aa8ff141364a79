// The headless game, started with an empty data folder, leaves the new player's state on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"
#include "offline_settings.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the runner as a child process whose XDG data and cache homes lie under a fresh temporary
// folder, so the player's own data is neither read nor written. The saved file is then decoded
// here, which checks what reached the disk and not what the game held in memory.
TEST(HeadlessFirstRun, LeavesTheDefaultPlayerState) {
    // The link names the running test binary, so the runner is looked for in its folder whatever
    // the working directory is.
    const fs::path runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
    if (!fs::exists(runner)) GTEST_SKIP() << "no headless runner beside the tests";
    // mkdtemp writes the folder's final name over the X's, so it needs a writable string and not a
    // literal.
    std::string tmpl = (fs::temp_directory_path() / "bv_blackbox_XXXXXX").string();
    const fs::path root = ::mkdtemp(tmpl.data());
    const std::string cmd = "env XDG_DATA_HOME='" + (root / "data").string() + "' XDG_CACHE_HOME='" +
                            (root / "cache").string() +
                            "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + runner.string() +
                            "' --frames 5" + offline::option(root / "settings.json") + " > '" + (root / "out.txt").string() +
                            "' 2>&1";
    // A failed assertion returns from the test before the cleanup at its end, so out.txt stays in
    // the folder to be read.
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::ifstream f(root / "data" / "brickvolley" / "upd", std::ios::binary);
    ASSERT_TRUE(f.good());
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    auto d = codec::decodeLz4<PackedUserData>(bytes);
    ASSERT_TRUE(d.ok() && d.value) << d.error;
    const PackedUserData& s = *d.value;
    EXPECT_EQ(s.DataVersion, 3);
    const auto& inv = *s.ThePackedUserUnifiedInventory->UnifiedInventoryDict;
    EXPECT_EQ(inv.at(UnifiedInventoryItemType::Currency)->at(0)->Quantity, 200);
    EXPECT_EQ(inv.at(UnifiedInventoryItemType::Currency)->at(1)->Quantity, 0);
    EXPECT_EQ(*inv.at(UnifiedInventoryItemType::BallInventory)->at(0)->ID, "BAL001");
    EXPECT_EQ(*s.ThePackedUserPersonalData->SelectedBallID(), "BAL001");
    // The order counts: each id is compared with the log entry at the same index.
    const char* logIds[] = {
        "ABTestingIndex", "StageLastTouchIndex",       "SendFirstUserStage0",        "RemoveADS",
        "HaveStarterKit", "SubscriptionOpenTimeStamp", "SubscriptionExpireTimeStamp"};
    const auto& log = *inv.at(UnifiedInventoryItemType::Log);
    // The size is asserted, not just expected, because the loop below indexes seven entries.
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(*log[i]->ID, logIds[i]);
    EXPECT_FALSE(inv.at(UnifiedInventoryItemType::GameItem)->empty());
    EXPECT_TRUE(fs::exists(root / "data" / "brickvolley" / "lod"));
    // With an error code remove_all reports a failure instead of throwing, so a cleanup problem
    // can't fail the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
