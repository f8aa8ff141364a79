// The settings in the real game, as a player sees them: a player who turned effects and reminders off
// sees each switch with one knob, at the left when off and at the right when on, also after switching
// one on by a tap; the player's id line reads in the player's language in the settings and on the
// support page. With BV_SHOT_DIR set the settings are kept as PNG.
#include <memory>

#include "headless_session.hpp"
#include "../app/shot_picture.hpp"

namespace {

using headless::Picture;
using nlohmann::json;

class SettingsSwitchBlackBox : public metatest::HeadlessSession {
protected:
    // The frame drawn at the end of a run of `frames`, with its dump.
    json runWithShot(int frames, const std::string& name, std::unique_ptr<Picture>& shot) {
        const std::filesystem::path file = root / (name + ".png");
        extraArgs = " --shot " + std::to_string(frames - 1) + ":'" + file.string() + "'";
        json d = run(frames, name + ".png");
        extraArgs.clear();
        shot = std::make_unique<Picture>(file);
        return d;
    }
    static std::vector<json> switches(const json& dump) {
        std::vector<json> out;
        for (const auto& b : dump.value("buttons", json::array()))
            if (b.value("name", "") == "Switch" && b.value("path", "").find("SettingPopup") != std::string::npos)
                out.push_back(b);
        return out;
    }
    // A switch is 136 x 72 layout pixels; its knob's two places lie 32 to either side of its middle,
    // 2 above. Off, the right place shows the bare track, like the middle; on, the left place does.
    static void expectOneKnob(const Picture& shot, const json& s) {
        const int x = int(s["center"][0].get<double>()), y = int(s["center"][1].get<double>()) - 2;
        const bool on = s.value("on", false);
        const int knob = on ? x + 32 : x - 32, bare = on ? x - 32 : x + 32;
        EXPECT_LT(shot.difference(bare, y, shot, x, y, 6), 8.0) << s.dump() << ": a second knob";
        EXPECT_GT(shot.difference(knob, y, shot, x, y, 6), 20.0) << s.dump() << ": no knob";
    }
};

TEST_F(SettingsSwitchBlackBox, EachSwitchShowsOneKnobOnTheSideOfItsState) {
    save(100);
    std::ofstream(data() / "brickvolley" / "settings.json") << R"({"IsSFX": {"i": 0}, "IsAlarm": {"i": 0}})";
    json d = run(300);
    ASSERT_TRUE(tapFirst(300, d, "SettingBtn"));
    std::unique_ptr<Picture> shot;
    d = runWithShot(380, "settings_switches_off", shot);
    ASSERT_TRUE(shot->ok());
    auto shown = switches(d);
    ASSERT_GE(shown.size(), 2u) << d["buttons"].dump();
    int off = 0;
    for (const json& s : shown) {
        off += s.value("on", true) ? 0 : 1;
        expectOneKnob(*shot, s);
    }
    EXPECT_EQ(off, 2);

    // The first switch that is off, tapped on.
    json first;
    for (const json& s : shown)
        if (!s.value("on", true)) {
            first = s;
            break;
        }
    tap(380, first);
    d = runWithShot(440, "settings_switch_tapped_on", shot);
    ASSERT_TRUE(shot->ok());
    int on = 0;
    for (const json& s : switches(d)) {
        if (s["path"] == first["path"]) {
            EXPECT_TRUE(s.value("on", false));
            ++on;
        }
        expectOneKnob(*shot, s);
    }
    EXPECT_EQ(on, 1);
}

TEST_F(SettingsSwitchBlackBox, TheIdLineIsInThePlayersLanguageInTheSettingsAndOnTheSupportPage) {
    for (const char* language : {"ja", "th", "de"}) {
        SCOPED_TRACE(language);
        input.str("");
        save(100);
        std::ofstream(data() / "brickvolley" / "settings.json") << R"({"LASTLANGUAGE": {"s": ")" << language << R"("}})";
        json d = run(300);
        ASSERT_TRUE(tapFirst(300, d, "SettingBtn"));
        d = run(380, std::string("settings_") + language + ".png");
        auto line = [](const json& dump, const std::string& popup) {
            for (const auto& t : dump.value("texts", json::array()))
                if (t.value("path", "").find(popup + "/") != std::string::npos &&
                    t.value("path", "").find("/UserID") != std::string::npos)
                    return t;
            return json();
        };
        const json shown = line(d, "SettingPopup");
        ASSERT_FALSE(shown.is_null()) << d["texts"].dump();
        EXPECT_EQ(shown["key"], "SETTING_18");
        const std::string text = shown.value("text", "");
        EXPECT_EQ(text.find("User ID"), std::string::npos) << text;
        EXPECT_NE(text.find(" : "), std::string::npos) << text;  // the id follows
        ASSERT_TRUE(tapFirst(380, d, "CSBtn"));
        d = run(440, std::string("support_") + language + ".png");
        const json support = line(d, "CSPopup");
        ASSERT_FALSE(support.is_null()) << d["texts"].dump();
        EXPECT_EQ(support.value("text", ""), text);
    }
}

}  // namespace
