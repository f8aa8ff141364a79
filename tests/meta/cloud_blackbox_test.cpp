// The cloud save in the real game, through the settings' Save and Load buttons: saved gold comes back
// after it changed (and stays after a restart); a player who declines the sign-in, and a saved game
// whose bytes are no player state, end in the failure texts with the gold untouched. With BV_SHOT_DIR
// set the popup is kept in each of its states.
#include <fstream>

#include "headless_session.hpp"

namespace {

using nlohmann::json;

class CloudBlackBox : public metatest::HeadlessSession {
protected:
    static constexpr const char* kPopup = "SaveLoadPopup";

    static bool shows(const json& dump, const std::string& key) {
        const auto keys = textKeys(dump, kPopup);
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    static std::string top(const json& dump) {
        const auto popups = dump.value("popups", json::array());
        return popups.empty() ? "" : popups.back().get<std::string>();
    }
    // From the menu at `frame`: the settings, then their `button`; answers the frame the popup opened.
    int openFromSettings(int frame, const json& menu, const char* button) {
        EXPECT_TRUE(tapFirst(frame, menu, "SettingBtn"));
        const json settings = run(frame + 60);
        EXPECT_EQ(top(settings), "SettingPopup");
        EXPECT_TRUE(tapFirst(frame + 60, settings, button, "SettingPopup"));
        return frame + 63;
    }
    // Closes the settings popup left under a closed cloud popup.
    void closeSettings(int frame, const json& dump) {
        EXPECT_EQ(top(dump), "SettingPopup");
        EXPECT_TRUE(tapFirst(frame, dump, "Close", "SettingPopup"));
    }
};

TEST_F(CloudBlackBox, SavedGoldComesBackAfterItChangedAndStaysAfterARestart) {
    save(200);
    json d = run(300);
    ASSERT_EQ(d.value("scene", ""), "Main");
    ASSERT_EQ(d.value("gold", 0), 200);

    // Save: waiting (no buttons, the blocker up), then saved.
    int at = openFromSettings(300, d, "SaveBtn");
    d = run(at + 10, "cloud_saving.png");
    ASSERT_EQ(top(d), kPopup) << d["popups"].dump();
    EXPECT_TRUE(shows(d, "SETTING_08"));
    EXPECT_TRUE(shows(d, "COMMON_33"));
    EXPECT_TRUE(buttons(d, "YesBtn", kPopup).empty());
    d = run(at + 80, "cloud_saved.png");
    EXPECT_TRUE(shows(d, "SETTING_09")) << d["texts"].dump();
    ASSERT_TRUE(tapFirst(at + 80, d, "YesBtn", kPopup));
    d = run(at + 110);
    closeSettings(at + 110, d);

    // The gold changes: a gold pack through the store's sheet.
    at += 140;
    d = run(at);
    ASSERT_EQ(d.value("popups", json::array()), json::array());
    ASSERT_TRUE(tapFirst(at, d, "ShopBtn"));
    d = run(at + 80);
    ASSERT_TRUE(tapFirst(at + 80, d, "BuyBtn", "ShopPopup", 1));
    d = run(at + 120);
    ASSERT_TRUE(tapFirst(at + 120, d, "BuyBtn", "StoreCard"));
    d = run(at + 220);
    ASSERT_GE(d.value("gold", 0), 1200);
    ASSERT_TRUE(tapFirst(at + 220, d, "CloseBtn", "ShopPopup"));

    // Load: waiting, the saved game found, confirmed, restoring, then the menu again with the saved gold.
    at += 260;
    d = run(at);
    ASSERT_EQ(d.value("popups", json::array()), json::array());
    at = openFromSettings(at, d, "LoadBtn");
    d = run(at + 10, "cloud_looking.png");
    EXPECT_TRUE(shows(d, "SETTING_10"));
    EXPECT_TRUE(shows(d, "COMMON_33"));
    d = run(at + 50, "cloud_found.png");
    EXPECT_TRUE(shows(d, "SETTING_12")) << d["texts"].dump();
    EXPECT_GE(d.value("gold", 0), 1200);  // nothing changes before the player confirms
    ASSERT_TRUE(tapFirst(at + 50, d, "YesBtn", kPopup));
    d = run(at + 60, "cloud_restoring.png");
    EXPECT_TRUE(shows(d, "SETTING_11")) << d["texts"].dump();
    // The menu is entered again under the settings the player started from.
    d = run(at + 160);
    EXPECT_EQ(d.value("scene", ""), "Main");
    EXPECT_EQ(d.value("gold", 0), 200);
    closeSettings(at + 160, d);
    d = run(at + 200, "cloud_restored.png", true);
    EXPECT_EQ(d.value("popups", json::array()), json::array());
    EXPECT_EQ(d.value("gold", 0), 200);

    // A restart finds the restored gold.
    input.str("");
    d = run(300, "", true);
    EXPECT_EQ(d.value("scene", ""), "Main");
    EXPECT_EQ(d.value("gold", 0), 200);
}

TEST_F(CloudBlackBox, APlayerWhoDeclinesTheSignInSeesTheFailuresAndKeepsTheGold) {
    env = "BV_GAMES_SIGN_IN=declined ";
    save(200);
    json d = run(300);
    int at = openFromSettings(300, d, "SaveBtn");
    d = run(at + 60, "cloud_signed_out.png");
    ASSERT_EQ(top(d), kPopup);
    EXPECT_TRUE(shows(d, "DISCONNECT_01")) << d["texts"].dump();
    ASSERT_TRUE(tapFirst(at + 60, d, "CloseBtn", kPopup));

    at += 90;
    d = run(at);
    ASSERT_EQ(top(d), "SettingPopup");
    ASSERT_TRUE(tapFirst(at, d, "LoadBtn", "SettingPopup"));
    d = run(at + 60, "cloud_signed_out_load.png");
    EXPECT_TRUE(shows(d, "SETTING_13")) << d["texts"].dump();
    EXPECT_EQ(d.value("gold", 0), 200);
    EXPECT_FALSE(std::filesystem::exists(root / "scratch" / "brickvolley" / "saved_games" / "savegame.json"));
}

TEST_F(CloudBlackBox, ASavedGameThatIsNoPlayerStateFailsTheRestoreAndChangesNothing) {
    save(200);
    const auto folder = data() / "brickvolley" / "saved_games";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "savegame.json")
        << R"({"description": "Saved Game at 12/28/26 01:45:02", "modified": 1, "data": "bm90IGEgc2F2ZWQgc3RhdGU="})";
    json d = run(300);
    int at = openFromSettings(300, d, "LoadBtn");
    d = run(at + 50);
    ASSERT_TRUE(shows(d, "SETTING_12")) << d["texts"].dump();
    ASSERT_TRUE(tapFirst(at + 50, d, "YesBtn", kPopup));
    d = run(at + 120, "cloud_failed.png");
    EXPECT_EQ(top(d), kPopup);
    EXPECT_TRUE(shows(d, "SETTING_13")) << d["texts"].dump();
    EXPECT_EQ(d.value("gold", 0), 200);
    // The failure closes like any outcome, back to the settings.
    ASSERT_TRUE(tapFirst(at + 120, d, "YesBtn", kPopup));
    d = run(at + 150);
    EXPECT_EQ(top(d), "SettingPopup");
}

}  // namespace
