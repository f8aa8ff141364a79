// Where play meets the pause and the ads gate, in the real game: a paused game stays operable whatever
// held the input blocker, a reward watched for is granted, and a fresh play takes no shot before its
// bricks are placed. Each tap lands where the dump a frame before shows the named button.
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "headless_session.hpp"

namespace {

using headless::Tap;
using nlohmann::json;
namespace fs = std::filesystem;

bool reachable(const json& dump, const std::string& name) {
    for (const auto& b : dump.value("buttons", json::array()))
        if (b.value("name", "") == name && b.value("reachable", false) && b.value("interactable", false)) return true;
    return false;
}
// The tap lands on a reachable, interactable button of that name centred where the script taps (the
// menu shows several stage buttons of one name).
void expectTapOn(const json& dump, const Tap& t) {
    for (const auto& b : dump.value("buttons", json::array()))
        if (b.value("name", "") == t.button && b.value("reachable", false) && b.value("interactable", false) &&
            std::abs(b["center"][0].get<float>() - t.x) <= 2 && std::abs(b["center"][1].get<float>() - t.y) <= 2)
            return;
    ADD_FAILURE() << t.button << " not reachable at (" << t.x << ", " << t.y << ") before frame " << t.frame
                  << "; buttons: " << dump.value("buttons", json::array()).dump();
}
bool popupOpen(const json& dump, const std::string& name) {
    for (const auto& p : dump.value("popups", json::array()))
        if (p == name) return true;
    return false;
}

// The saved player's way into stage 4 from the menu, and the pause's Retry of it: the gate shows its
// interstitial for about 350 frames before the new play's bricks fall in.
constexpr Tap kFourth{300, "SelectBtn", 494, 584};
constexpr Tap kPause{600, "PauseBtn", 62, 64};
constexpr Tap kRetry{650, "Retry", 246, 958};
constexpr int kRetryAppears = 1060;

class PlaySeamsBlackBox : public metatest::HeadlessSession {
protected:
    void SetUp() override {
        HeadlessSession::SetUp();
        // Every service of the run points where nobody listens.
        std::ifstream in(fs::path(BV_ASSET_DIR) / "config" / "settings.json");
        json settings = json::parse(in);
        for (auto& [name, url] : settings["servers"].items()) url = "http://127.0.0.1:1";
        std::ofstream(root / "settings.json") << settings.dump(2);
        fs::create_directories(data());
    }

    // Runs the taps and the extra input so far; answers the dumps after each frame of `at` and the
    // end's under -1. Each tap is checked against the dump of the frame before it.
    std::map<int, json> play(int frames, const std::vector<Tap>& taps, std::vector<int> at = {}) {
        for (const Tap& t : taps) {
            headless::writeTap(input, t);
            at.push_back(t.frame - 1);
        }
        extraArgs = " --settings '" + (root / "settings.json").string() + "'";
        for (int f : at) extraArgs += " --dump " + std::to_string(f) + ":'" + (root / ("at" + std::to_string(f) + ".json")).string() + "'";
        std::map<int, json> out;
        out[-1] = run(frames);
        for (int f : at) {
            std::ifstream file(root / ("at" + std::to_string(f) + ".json"));
            out[f] = file ? json::parse(file, nullptr, false) : json::object();
        }
        for (const Tap& t : taps) expectTapOn(out[t.frame - 1], t);
        return out;
    }
};

// The back key in the very frame a first run's stage start raises its blocker opens the pause under
// it; the pause must still be operable once the start's wait is over.
TEST_F(PlaySeamsBlackBox, TheBackKeyAsAStageStartRaisesItsBlockerLeavesThePauseOperable) {
    std::vector<int> early;
    for (int f = 140; f < 240; ++f) early.push_back(f);
    const auto before = play(240, {}, early);
    int raised = -1;
    for (int f : early)
        if (before.at(f).value("scene", "") == "Game" && before.at(f).value("blocker", 0) > 0) {
            raised = f;
            break;
        }
    ASSERT_GE(raised, 0) << "the first stage's start raises no blocker before frame 240";
    input << raised << " key back\n";
    const json end = play(1500, {})[-1];
    EXPECT_EQ(end.value("blocker", -1), 0) << end.dump();
    if (popupOpen(end, "PausePopup")) EXPECT_TRUE(reachable(end, "Resume")) << end["buttons"].dump();
    else EXPECT_EQ(end.value("world", ""), "AllBallReady") << end.dump();
}

// First chance watched, then the back key while its ad plays opens the pause under the ad: the reward
// raises the blocker under the pause. The balls are granted, the pause comes back operable and Resume
// plays on.
TEST_F(PlaySeamsBlackBox, FirstChanceThenPauseGrantsTheBallsAndTheGameGoesOn) {
    save(300);
    input << "700 key back\n";
    const auto shown = play(1200, {kFourth, {600, "FirstChanceBtn", 336, 1168}}, {699, 702, 1199});
    EXPECT_TRUE(popupOpen(shown.at(702), "PausePopup")) << shown.at(702).dump();
    const int balls = shown.at(599).value("balls", 0);
    ASSERT_GT(balls, 0);
    const json& paused = shown.at(1199);
    EXPECT_EQ(paused.value("balls", 0), balls + 50) << paused.dump();
    ASSERT_TRUE(reachable(paused, "Resume")) << paused["buttons"].dump();
    const json end = play(1400, {{1200, "Resume", 360, 838}})[-1];
    EXPECT_EQ(end.value("balls", 0), balls + 50);
    EXPECT_EQ(end.value("blocker", -1), 0);
    EXPECT_TRUE(end.value("popups", json::array()).empty()) << end.dump();
    EXPECT_TRUE(reachable(end, "PauseBtn")) << end["buttons"].dump();
}

// Retry from the pause waits behind the gate's interstitial; a tap on the board while the new play's
// bricks fall in fires nothing: the first volley waits for the board to be ready (the aim of the play
// before was still live).
TEST_F(PlaySeamsBlackBox, NoShotBeforeTheBricksArePlacedAfterARetry) {
    save(300);
    headless::writeTap(input, kRetryAppears, 360, 700);
    const auto out = play(kRetryAppears + 240, {kFourth, kPause, kRetry}, {kRetryAppears - 1});
    const json& appearing = out.at(kRetryAppears - 1);
    ASSERT_EQ(appearing.value("world", ""), "StageAppearance") << appearing.dump();
    const json& end = out.at(-1);
    EXPECT_EQ(end.value("world", ""), "AllBallReady");
    EXPECT_EQ(end.value("turn", -1), 0) << "a volley left during the bricks' appearance";
}

}  // namespace
