// The heads-up display in the real game at every screen shape: the gold counter, the lower controls
// and the point the balls leave from keep their 9:16 places around the pause button, and back in the
// menu the gold counter returns to the menu's corner. With BV_SHOT_DIR set the frames are kept.
#include <algorithm>
#include <vector>

#include "headless_session.hpp"

namespace {

using nlohmann::json;

struct Where {
    double x = 0, y = 0;
};

Where centerOf(const json& dump, const std::string& name) {
    for (const auto& b : dump.value("buttons", json::array()))
        if (b.value("name", "") == name) return {b["center"][0].get<double>(), b["center"][1].get<double>()};
    ADD_FAILURE() << name << " is not shown: " << dump.value("buttons", json::array()).dump();
    return {};
}

// What a player sees of the display: offsets from the pause button, in layout pixels.
struct Display {
    Where gold, lower, launch;
};

class DisplayLayoutBlackBox : public metatest::HeadlessSession {
protected:
    // From the menu into the current stage; the dump of the menu and of play.
    void play(const std::string& shape, Display& shown, json& menu, json& game) {
        screen = shape;
        input.str("");
        menu = run(300, "display_menu_" + shape + ".png");
        ASSERT_EQ(menu.value("scene", ""), "Main");
        // The saved player has cleared three stages: the current one is the fourth of the top row, and
        // plays with no lesson over it.
        const std::vector<json> row = buttonsInReadingOrder(menu, "SelectBtn");
        ASSERT_GE(row.size(), 4u);
        tap(300, row[3]);
        game = run(700, "display_play_" + shape + ".png");
        ASSERT_EQ(game.value("scene", ""), "Game");
        ASSERT_TRUE(game.contains("launch"));
        const Where pause = centerOf(game, "PauseBtn"), gold = centerOf(game, "GoldBtn"),
                    lower = centerOf(game, "BallChangeBtn");
        shown.gold = {gold.x - pause.x, gold.y - pause.y};
        shown.lower = {lower.x - pause.x, lower.y - pause.y};
        shown.launch = {game["launch"][0].get<double>() - pause.x, game["launch"][1].get<double>() - pause.y};
    }
};

TEST_F(DisplayLayoutBlackBox, TheDisplayKeepsItsShapeAtEveryScreenAndTheMenuItsCorner) {
    save(300);
    Display reference;
    json menu, game;
    ASSERT_NO_FATAL_FAILURE(play("720x1280", reference, menu, game));
    EXPECT_GT(reference.lower.y, reference.launch.y + 100) << "the controls stand below the launch point";
    // A tall phone moves the display to the top of the screen; a 3:4 tablet widens the menu's corners.
    for (const char* shape : {"1080x2400", "1536x2048"}) {
        SCOPED_TRACE(shape);
        Display shown;
        ASSERT_NO_FATAL_FAILURE(play(shape, shown, menu, game));
        const std::pair<const char*, std::pair<Where, Where>> rows[] = {
            {"gold counter", {shown.gold, reference.gold}},
            {"lower controls", {shown.lower, reference.lower}},
            {"launch point", {shown.launch, reference.launch}},
        };
        for (const auto& [what, pair] : rows) {
            EXPECT_NEAR(pair.first.x, pair.second.x, 1.5) << what;
            EXPECT_NEAR(pair.first.y, pair.second.y, 1.5) << what;
        }
    }
    // Back in the menu through pause, Home and its confirmation: the gold counter is in the menu's
    // corner again, not in the display's.
    const Where menuGold = centerOf(menu, "GoldBtn");
    ASSERT_TRUE(tapFirst(700, game, "PauseBtn"));
    json d = run(760);
    ASSERT_TRUE(tapFirst(760, d, "Home"));
    d = run(820);
    ASSERT_TRUE(tapFirst(820, d, "Yes"));
    d = run(1000, "display_menu_after_1536x2048.png");
    ASSERT_EQ(d.value("scene", ""), "Main");
    const Where after = centerOf(d, "GoldBtn");
    EXPECT_NEAR(after.x, menuGold.x, 0.5);
    EXPECT_NEAR(after.y, menuGold.y, 0.5);
}

}  // namespace
