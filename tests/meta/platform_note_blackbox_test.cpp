// The platform stand-ins' notes in the real game read in the player's language: a player who
// declines the games service's sign-in is told so in words (no error code), and the menu's share
// and more-games buttons leave their notes worded the same way. With BV_SHOT_DIR set the notes are
// kept as PNG.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class PlatformNoteBlackBox : public metatest::HeadlessSession {
protected:
    // The note on screen: its localization key and text; null when none shows.
    static json note(const json& dump) {
        for (const auto& t : dump.value("texts", json::array()))
            if (t.value("path", "").find("PlatformNote/") != std::string::npos) return t;
        return json();
    }
};

TEST_F(PlatformNoteBlackBox, TheSignInFailureAShareAndAStorePageAreToldInThePlayersLanguage) {
    env = "BV_GAMES_SIGN_IN=declined ";
    for (const char* language : {"ja", "th"}) {
        SCOPED_TRACE(language);
        input.str("");
        save(100);
        std::ofstream(data() / "brickvolley" / "settings.json") << R"({"LASTLANGUAGE": {"s": ")" << language << R"("}})";
        json d = run(180, std::string("note_sign_in_") + language + ".png");
        json shown = note(d);
        ASSERT_FALSE(shown.is_null()) << d["texts"].dump();
        EXPECT_EQ(shown["key"], "NOTE_02");
        for (const char* english : {"Games service", "failed", "Error"})
            EXPECT_EQ(shown.value("text", "").find(english), std::string::npos) << shown.dump();

        d = run(300);
        ASSERT_EQ(d.value("scene", ""), "Main");
        const struct {
            const char* button;
            const char* key;
            const char* english;
        } taps[] = {{"ShareBtn", "NOTE_10", "Shared"}, {"MoregameBtn", "NOTE_09", "Store page"}};
        int at = 300;
        for (const auto& t : taps) {
            ASSERT_TRUE(tapFirst(at, d, t.button));
            at += 30;
            d = run(at, std::string("note_") + t.button + "_" + language + ".png");
            shown = note(d);
            ASSERT_FALSE(shown.is_null()) << t.button << ": " << d["texts"].dump();
            EXPECT_EQ(shown["key"], t.key) << t.button;
            EXPECT_EQ(shown.value("text", "").find(t.english), std::string::npos) << shown.dump();
        }
    }
}

}  // namespace
