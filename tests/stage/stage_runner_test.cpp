// The game scene in the headless runner: scripted aim, fixed seed, the dump read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../app/shot_picture.hpp"

namespace {
namespace fs = std::filesystem;

struct RunResult {
    nlohmann::json dump;
    int rc = -1;
    std::unique_ptr<headless::Picture> shot;  // the last frame, when asked for
};

// `language` (a keyword, "th") is the player's stored choice.
RunResult runStage(const std::string& input, int frames, const std::string& env = "", bool shot = false,
                   const std::string& language = "") {
    std::string tmpl = (fs::temp_directory_path() / "bv_stage_run_XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    if (!language.empty()) {
        fs::create_directories(dir / "data" / "brickvolley");
        std::ofstream(dir / "data" / "brickvolley" / "settings.json")
            << R"({"LASTLANGUAGE": {"s": ")" << language << R"("}})";
    }
    std::ofstream(dir / "input.txt") << input;
    const std::string cmd = "cd '" + dir.string() + "' && XDG_DATA_HOME='" + (dir / "data").string() +
                            "' XDG_CACHE_HOME='" + (dir / "cache").string() + "' " + env + " '" + BV_BIN_DIR +
                            "/brickvolley-stage' --frames " + std::to_string(frames) +
                            " --seed 7 --input input.txt --dump dump.json" +
                            (shot ? " --shot " + std::to_string(frames - 1) + ":shot.png" : "") + " > run.log 2>&1";
    RunResult r;
    r.rc = std::system(cmd.c_str());
    std::ifstream in(dir / "dump.json");
    if (in) r.dump = nlohmann::json::parse(in, nullptr, false);
    if (shot) r.shot = std::make_unique<headless::Picture>(dir / "shot.png");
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

// 120 balls aimed so that the first lands by the right wall: once they are all back, the count
// ("x121" with the extra ball) sits on the board left of the launch marker, nothing of it to the
// right, where a long count would run off the screen.
TEST(StageRunner, ABigBallCountAtTheRightWallStaysLeftOfTheLaunchPoint) {
    RunResult r = runStage("170 down 360 700\n180 move 200 760\n200 move 200 760\n215 up 200 760\n", 1300,
                           "BV_STAGE=0 BV_BALLS=120", true);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.dump.value("world", ""), "AllBallReady");
    ASSERT_GE(r.dump.value("balls", 0), 100);
    ASSERT_TRUE(r.dump.contains("launch"));
    const int x = int(r.dump["launch"][0].get<double>()), y = int(r.dump["launch"][1].get<double>());
    ASSERT_GT(x, 680) << "the volley came back elsewhere: " << r.dump.dump();
    ASSERT_TRUE(r.shot && r.shot->ok());
    // The marker is a ball of 24 layout pixels; the count's white digits are beside it.
    EXPECT_LT(r.shot->whitest(x + 14, y - 14, 719, y + 10), 200) << "the count lies right of the marker";
    EXPECT_GT(r.shot->whitest(x - 110, y - 14, x - 14, y + 10), 230) << "no count left of the marker";
}

// A volley, then Undo while the balls fly: once the undo has played out, the bricks it brought back
// look as they did before the volley (no flash overlay left on them, their numbers as bright).
TEST(StageRunner, BricksBroughtBackByUndoLookAsBeforeTheVolley) {
    const std::string volley = "170 down 360 700\n180 move 300 450\n200 move 290 440\n210 up 290 440\n";
    RunResult before = runStage("", 161, "BV_STAGE=5", true);
    RunResult flying = runStage(volley, 261, "BV_STAGE=5");
    nlohmann::json undo;
    for (const auto& b : flying.dump.value("buttons", nlohmann::json::array()))
        if (b.value("name", "") == "UndoTurnBtn" && b.value("reachable", false)) undo = b;
    ASSERT_FALSE(undo.is_null()) << flying.dump.dump();
    const int ux = int(undo["center"][0].get<double>()), uy = int(undo["center"][1].get<double>());
    const std::string at = " " + std::to_string(ux) + " " + std::to_string(uy) + "\n";
    const std::string tap = "262 down" + at + "264 up" + at;
    RunResult after = runStage(volley + tap, 701, "BV_STAGE=5", true);
    ASSERT_EQ(after.dump.value("world", ""), "AllBallReady");
    EXPECT_EQ(after.dump.value("turn", -1), 0) << "the undo did not take the volley back";
    auto bricks = [](const nlohmann::json& dump) {
        std::vector<nlohmann::json> all(dump["bricks"].begin(), dump["bricks"].end());
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(bricks(after.dump), bricks(before.dump));
    ASSERT_TRUE(before.shot && before.shot->ok() && after.shot && after.shot->ok());
    // The board's rows of bricks, in layout pixels.
    double worst = 0;
    for (int y = 200; y <= 500; y += 32)
        for (int x = 30; x <= 690; x += 32) worst = std::max(worst, after.shot->difference(*before.shot, x, y, 16));
    EXPECT_LT(worst, 6.0) << "the bricks look otherwise after the undo";
}

namespace {

// The visible texts filled from the localization key `key`.
std::vector<std::string> textsOf(const nlohmann::json& dump, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& t : dump.value("texts", nlohmann::json::array()))
        if (t["key"].is_string() && t["key"] == key) out.push_back(t.value("text", ""));
    return out;
}

// Lower case for the scripts of the game's languages that have case (Latin with its accents,
// Vietnamese, Cyrillic); others are left as they are.
std::string folded(const std::string& s) {
    std::u32string wide;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += n;
        if (cp >= U'A' && cp <= U'Z') cp += 32;
        else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 32;
        else if (cp >= 0x100 && cp <= 0x24F && cp % 2 == 0) cp += 1;
        else if (cp >= 0x1EA0 && cp <= 0x1EF9 && cp % 2 == 0) cp += 1;
        else if (cp >= 0x410 && cp <= 0x42F) cp += 32;
        else if (cp >= 0x400 && cp <= 0x40F) cp += 80;
        wide.push_back(cp);
    }
    std::string out;
    for (char32_t cp : wide) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Stage 7 in each language: the display, the pause and both result screens name the stage with one
// word of the player's language (the display's caption), the result screens with the stage's
// number; only English reads "Stage 7".
class StageWords : public ::testing::TestWithParam<const char*> {};

TEST_P(StageWords, TheDisplayThePauseAndTheResultsNameTheStageWithOneWord) {
    const std::string language = GetParam();
    RunResult pause = runStage("", 40, "BV_STAGE=6 BV_OPEN=pause", false, language);
    const auto display = textsOf(pause.dump, "HUD_STAGE"), paused = textsOf(pause.dump, "PAUSE_03");
    ASSERT_EQ(display.size(), 1u) << pause.dump["texts"].dump();
    ASSERT_EQ(paused.size(), 1u) << pause.dump["texts"].dump();
    const std::string word = folded(display[0]);
    EXPECT_EQ(folded(paused[0]), word);
    for (const char* screen : {"success", "failure"}) {
        RunResult result = runStage("", 40, std::string("BV_STAGE=6 BV_OPEN=") + screen, false, language);
        const auto line = textsOf(result.dump, "RESULT_STAGE");
        ASSERT_EQ(line.size(), 1u) << screen << ": " << result.dump["texts"].dump();
        EXPECT_NE(folded(line[0]).find(word), std::string::npos) << screen << ": " << line[0] << " / " << display[0];
        EXPECT_NE(line[0].find('7'), std::string::npos) << screen << ": " << line[0];
        EXPECT_EQ(line[0] == "Stage 7", language == "en") << screen << ": " << line[0];
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, StageWords,
                         ::testing::Values("en", "ja", "ko", "zhs", "zht", "fr", "pt", "de", "es", "ru", "it", "th",
                                           "id", "vi"));
