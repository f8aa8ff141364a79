// The menu's bottom bar in the real game: once the free gold has been taken its button goes and the
// buttons after it move up a slot, at every screen shape. With BV_SHOT_DIR set the frames are kept.
#include "headless_session.hpp"

namespace {

using nlohmann::json;

class MenuBottomBarBlackBox : public metatest::HeadlessSession {
protected:
    // The x of each bottom-bar button shown, by name.
    static std::map<std::string, double> bar(const json& dump) {
        std::map<std::string, double> out;
        for (const auto& b : dump.value("buttons", json::array()))
            if (b.value("path", "").find("MainMenu/Bottom/") != std::string::npos && b.value("reachable", false))
                out[b.value("name", "")] = b["center"][0].get<double>();
        return out;
    }
};

TEST_F(MenuBottomBarBlackBox, ATakenFreeGoldLeavesNoHole) {
    save(100);
    for (const char* shape : {"720x1280", "1080x2340", "1536x2048"}) {
        SCOPED_TRACE(shape);
        screen = shape;
        input.str("");
        json d = run(300);
        ASSERT_EQ(d.value("scene", ""), "Main");
        const auto before = bar(d);
        ASSERT_EQ(before.size(), 5u) << d["buttons"].dump();
        ASSERT_TRUE(before.count("ADFreeGoldBtn"));
        // The rewarded ad's card runs its five seconds, then pays.
        ASSERT_TRUE(tapFirst(300, d, "ADFreeGoldBtn"));
        d = run(760, std::string("menu_bottom_after_free_gold_") + shape + ".png");
        EXPECT_GT(d.value("gold", 0), 100);
        const auto after = bar(d);
        ASSERT_EQ(after.size(), 4u) << d["buttons"].dump();
        EXPECT_FALSE(after.count("ADFreeGoldBtn"));
        EXPECT_NEAR(after.at("ShopBtn"), before.at("ShopBtn"), 1);
        EXPECT_NEAR(after.at("BallShopBtn"), before.at("BallShopBtn"), 1);
        EXPECT_NEAR(after.at("ShareBtn"), before.at("ADFreeGoldBtn"), 1);
        EXPECT_NEAR(after.at("MoregameBtn"), before.at("ShareBtn"), 1);
    }
}

}  // namespace
