// The settings in the whole game: a returning player opens them from the main menu, switches the
// language to Japanese, sees the menu's texts change, and finds Japanese kept after a restart; a first
// run in Korea accepts the terms before stage 0.
// With BV_SHOT_DIR set the runs leave the settings, the language popup and the menu after the switch
// there as PNG.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "../app/headless_taps.hpp"
#include "offline_settings.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class SettingsBlackBox : public ::testing::Test {
protected:
    void SetUp() override {
        runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
        if (!fs::exists(runner)) GTEST_SKIP() << "no headless runner beside the tests";
        std::string tmpl = (fs::temp_directory_path() / "bv_settings_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        settings = offline::option(root / "offline.json");  // not "settings.json": a run is named "settings"
    }
    void TearDown() override {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }

    // Runs the game from the data folder `data` with the taps `input`; answers the dumps taken after
    // each frame of `dumpsAt` (and the one at the end under -1).
    std::map<int, Json> run(const std::string& name, const fs::path& data, int frames, const std::string& input,
                            std::initializer_list<int> dumpsAt, const std::string& shots = "") {
        std::ofstream(root / (name + ".txt")) << input;
        std::string args = " --frames " + std::to_string(frames) + " --input '" + (root / (name + ".txt")).string() +
                           "' --dump '" + (root / (name + ".json")).string() + "'";
        for (int f : dumpsAt)
            args += " --dump " + std::to_string(f) + ":'" + (root / (name + std::to_string(f) + ".json")).string() + "'";
        const std::string cmd = "env XDG_DATA_HOME='" + data.string() + "' XDG_CACHE_HOME='" +
                                (root / "cache").string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                runner.string() + "'" + args + settings + shots + " > '" + (root / (name + ".log")).string() +
                                "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << root / (name + ".log");
        std::map<int, Json> out;
        auto read = [](const fs::path& p) {
            std::ifstream f(p);
            return f ? Json::parse(f, nullptr, false) : Json::object();
        };
        out[-1] = read(root / (name + ".json"));
        for (int f : dumpsAt) out[f] = read(root / (name + std::to_string(f) + ".json"));
        return out;
    }
    // A copy of the saved state after `base`, for a run that starts from it.
    fs::path fresh(const fs::path& base, const std::string& name) {
        const fs::path to = root / name;
        fs::remove_all(to);
        fs::copy(base, to, fs::copy_options::recursive);
        return to;
    }
    static Json button(const Json& dump, const std::string& name) {
        for (const auto& b : dump.value("buttons", Json::array()))
            if (b.value("name", "") == name && b.value("reachable", false)) return b;
        return nullptr;
    }
    static std::string tap(const Json& b, int frame) {
        const std::string at = " " + std::to_string(b["center"][0].get<float>()) + " " +
                               std::to_string(b["center"][1].get<float>()) + "\n";
        return std::to_string(frame) + " down" + at + std::to_string(frame + 2) + " up" + at;
    }
    // The localized texts of the main menu by path.
    static std::map<std::string, std::string> menuTexts(const Json& dump) {
        std::map<std::string, std::string> out;
        for (const auto& t : dump.value("texts", Json::array()))
            if (!t["key"].is_null() && t.value("path", "").find("/MainMenu/") != std::string::npos)
                out[t.value("path", "")] = t.value("text", "");
        return out;
    }
    std::string shot(int frame, const char* file) const {
        const char* dir = ::getenv("BV_SHOT_DIR");
        return dir ? " --shot " + std::to_string(frame) + ":'" + (fs::path(dir) / file).string() + "'" : "";
    }

    fs::path runner, root;
    std::string settings;  // the runner's --settings option
};

TEST_F(SettingsBlackBox, JapaneseChosenInTheSettingsChangesTheMenuAndIsKeptAfterARestart) {
    // A first run (stage 0), then the second start's daily reward, claimed: the returning player.
    const fs::path first = root / "first";
    run("first", first, 400, "", {});
    auto look = run("look", fresh(first, "d1"), 420, "", {410});
    const Json claim = button(look[410], "GetBtn");
    ASSERT_FALSE(claim.is_null()) << look[410]["buttons"].dump();
    std::string taps = tap(claim, 411);
    look = run("claimed", fresh(first, "d2"), 620, taps, {600});
    ASSERT_EQ(look[600].value("popups", Json::array()), Json::array());
    const auto english = menuTexts(look[600]);
    ASSERT_FALSE(english.empty());
    const Json settingBtn = button(look[600], "SettingBtn");
    ASSERT_FALSE(settingBtn.is_null()) << look[600]["buttons"].dump();

    taps += tap(settingBtn, 601);
    look = run("settings", fresh(first, "d3"), 680, taps, {670}, shot(670, "settings.png"));
    ASSERT_EQ(look[670].value("popups", Json::array()), Json::array({"SettingPopup"}));
    const Json languageBtn = button(look[670], "LanguageBtn");
    ASSERT_FALSE(languageBtn.is_null()) << look[670]["buttons"].dump();
    const Json closeSettings = button(look[670], "Close");
    ASSERT_FALSE(closeSettings.is_null());

    taps += tap(languageBtn, 671);
    look = run("language", fresh(first, "d4"), 750, taps, {740}, shot(740, "language.png"));
    ASSERT_EQ(look[740].value("popups", Json::array()), Json::array({"SettingPopup", "LanguagePopup"}));
    const Json japanese = button(look[740], "Language_ja");
    ASSERT_FALSE(japanese.is_null()) << look[740]["buttons"].dump();
    const Json closeLanguage = button(look[740], "Close");
    ASSERT_FALSE(closeLanguage.is_null());

    // Japanese, then both popups closed.
    taps += tap(japanese, 741) + tap(closeLanguage, 800) + tap(closeSettings, 860);
    const fs::path chosen = fresh(first, "d5");
    look = run("chosen", chosen, 930, taps, {790}, shot(790, "language_ja.png") + shot(929, "menu_ja.png"));
    EXPECT_EQ(look[790].value("popups", Json::array()), Json::array({"SettingPopup", "LanguagePopup"}));
    EXPECT_EQ(look[-1].value("popups", Json::array()), Json::array());
    const auto switched = menuTexts(look[-1]);
    std::map<std::string, std::string> changed;
    for (const auto& [path, text] : english)
        if (switched.count(path) && switched.at(path) != text) changed[path] = switched.at(path);
    EXPECT_FALSE(changed.empty()) << look[-1]["texts"].dump();
    {
        std::ifstream in(chosen / "brickvolley" / "settings.json");
        const Json stored = Json::parse(in, nullptr, false);
        EXPECT_EQ(stored["LASTLANGUAGE"]["s"], "ja") << stored.dump();
    }

    // A restart in the same data folder starts in Japanese.
    const auto again = run("restart", chosen, 400, "", {});
    EXPECT_EQ(again.at(-1).value("scene", ""), "Main");
    const auto restarted = menuTexts(again.at(-1));
    for (const auto& [path, text] : changed) {
        ASSERT_TRUE(restarted.count(path)) << path;
        EXPECT_EQ(restarted.at(path), text) << path;
    }
}

TEST_F(SettingsBlackBox, AFirstRunInKoreaAcceptsBothTermsAndPlaysStageZero) {
    settings = offline::option(root / "kr.json", {{"country", "KR"}});
    const fs::path data = root / "kr";
    auto look = run("terms", data, 300, "", {290}, shot(290, "terms_kr.png"));
    ASSERT_EQ(look[290].value("popups", Json::array()), Json::array({"TermsPopup"}));
    // Nothing is reported or played before the terms are accepted; the toggles' rows are the taps.
    EXPECT_NE(look[290].value("scene", ""), "Game");
    // The dump lists buttons, not toggles: these are the two "I agree" rows in the 720x1280 layout.
    const std::string yes1 = headless::tapLines(300, 620, 634), yes2 = headless::tapLines(330, 620, 1084);
    look = run("one", fresh(data, "kr1"), 320, yes1, {});
    EXPECT_EQ(look[-1].value("popups", Json::array()), Json::array({"TermsPopup"}));
    look = run("both", fresh(data, "kr2"), 420, yes1 + yes2, {});
    EXPECT_EQ(look[-1].value("scene", ""), "Game");
    EXPECT_EQ(look[-1].value("popups", Json::array()).dump().find("TermsPopup"), std::string::npos);
}

}  // namespace
