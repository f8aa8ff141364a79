// The boot hands the game settings' addresses to Constant: a settings file's store, share,
// more-games, privacy and stage-editor addresses are what the game opens.
#include <gtest/gtest.h>

#include "data/constant.hpp"
#include "data/game_settings.hpp"
#include "engine/core/app_info.hpp"
#include "game/game_boot.hpp"

// Swaps in parsed settings, runs the boot step and reads the results through Constant. The checks
// are EXPECTs, so a mismatch still reaches the restoring lines at the end.
TEST(ConstantSettings, ASettingsFilesAddressesReachTheConstantsAtBoot) {
    auto s = GameSettings::fromJson(R"({
        "app_id": "com.brickvolley.release",
        "servers": {"promotion": "https://promo.example.org:8443", "stage_editor": "http://editor.lan:6040"},
        "store_links": {"rating_ios": "https://apps.apple.com/app/id42", "share_ios": "https://apps.apple.com/app/id43",
                        "more_games_android": "market://search?q=pub:Volley",
                        "more_games_ios": "https://apps.apple.com/developer/id44"}})");
    // Settings and app info are process-wide. Both are copied before the boot step so that later
    // tests in this binary find them as they were.
    const GameSettings saved = GameSettings::Current();
    const engine::AppInfo info = engine::appInfo();
    GameSettings::Current() = s;
    NameTheGame("constant-settings-test");
    // The Android rating and share addresses have no entry in the JSON: they are built from
    // app_id, while the iOS ones are taken as written.
    EXPECT_EQ(Constant::URL_RatingGameAndroid(), "market://details?id=com.brickvolley.release");
    EXPECT_EQ(Constant::URL_ShareGameAndroid(),
              "https://play.google.com/store/apps/details?id=com.brickvolley.release");
    EXPECT_EQ(Constant::URL_RatingGameIOS(), "https://apps.apple.com/app/id42");
    EXPECT_EQ(Constant::URL_ShareGameIOS(), "https://apps.apple.com/app/id43");
    EXPECT_EQ(Constant::URL_MoreGameAndroid(), "market://search?q=pub:Volley");
    EXPECT_EQ(Constant::URL_MoreGameIOS(), "https://apps.apple.com/developer/id44");
    EXPECT_EQ(Constant::URL_Terms(), "http://promo.example.org:8443/mobile/privacypolicyEN.html");
    EXPECT_EQ(Constant::EditorServerURL(), "http://editor.lan:6040");
    GameSettings::Current() = saved;
    engine::appInfo() = info;
    // Constant keeps what it was given at boot, so restoring GameSettings is not enough; default
    // settings are applied to drop this test's addresses.
    Constant::ApplySettings(ConstantSettings{});
}
