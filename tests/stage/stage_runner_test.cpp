// The game scene in the headless runner: scripted aim, fixed seed, the dump read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {
namespace fs = std::filesystem;

// The starting values mark a run that produced nothing: rc is -1 until the command returns, and
// dump stays null when no dump file was written.
struct RunResult {
    nlohmann::json dump;
    int rc = -1;
};

RunResult runStage(const std::string& input, int frames, const std::string& env = "") {
    std::string tmpl = (fs::temp_directory_path() / "bv_stage_run_XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    std::ofstream(dir / "input.txt") << input;
    // The run starts inside its own folder, so the relative input and dump names resolve there.
    // The env text goes in unquoted, which lets one string set several variables, as in
    // "BV_STAGE=11 BV_BALLS=160".
    const std::string cmd = "cd '" + dir.string() + "' && XDG_DATA_HOME='" + (dir / "data").string() +
                            "' XDG_CACHE_HOME='" + (dir / "cache").string() + "' " + env + " '" + BV_BIN_DIR +
                            "/brickvolley-stage' --frames " + std::to_string(frames) +
                            " --seed 7 --input input.txt --dump dump.json > run.log 2>&1";
    RunResult r;
    r.rc = std::system(cmd.c_str());
    std::ifstream in(dir / "dump.json");
    // With exceptions off, a broken dump gives a discarded value instead of a throw, and
    // is_object() is then false.
    if (in) r.dump = nlohmann::json::parse(in, nullptr, false);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return r;
}
}  // namespace

TEST(StageRunner, AnAimedVolleyScoresAndComesBackToTheAim) {
    RunResult r =
        runStage("170 down 360 700\n180 move 300 450\n200 move 290 440\n210 up 290 440\n", 700, "BV_STAGE=5");
    ASSERT_EQ(r.rc, 0);
    ASSERT_TRUE(r.dump.is_object());
    EXPECT_EQ(r.dump.value("world", ""), "AllBallReady");
    // The fallback -1 differs from the expected value, so a missing key fails too.
    EXPECT_EQ(r.dump.value("turn", -1), 1);
    EXPECT_GT(r.dump.value("score", 0), 0);
    EXPECT_EQ(r.dump.value("blocker", -1), 0);
}

TEST(StageRunner, ALongVolleyReachesTheSecondSpeedUp) {
    RunResult r = runStage("170 down 360 700\n180 move 710 1020\n200 move 710 1020\n215 up 710 1020\n", 1080,
                           "BV_STAGE=11 BV_BALLS=160");
    ASSERT_EQ(r.rc, 0);
    // The volley must still be flying at frame 1080, or the speed-up could not be observed.
    EXPECT_EQ(r.dump.value("world", ""), "BallShooting");
    EXPECT_TRUE(r.dump.value("speedUp", false));
}
