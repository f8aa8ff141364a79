// A resized window is a screen of its new shape: the menu, and play after it, are laid out as they are
// when the game starts on that shape. The headless runner's "screen WxH" line resizes its target.
#include <algorithm>
#include <map>
#include <vector>

#include "headless_session.hpp"

namespace {

using nlohmann::json;

class ResizeBlackBox : public metatest::HeadlessSession {
protected:
    std::map<std::string, std::pair<double, double>> centers(const json& dump) {
        std::map<std::string, std::pair<double, double>> out;
        for (const auto& b : dump.value("buttons", json::array()))
            if (b.value("reachable", false))
                out[b.value("path", "") + "/" + b.value("name", "")] = {b["center"][0].get<double>(),
                                                                       b["center"][1].get<double>()};
        return out;
    }
    void expectSameLayout(const json& resized, const json& started) {
        const auto a = centers(resized), b = centers(started);
        ASSERT_FALSE(b.empty());
        for (const auto& [name, at] : b) {
            auto it = a.find(name);
            if (it == a.end()) {
                ADD_FAILURE() << name << " is not shown after the resize";
                continue;
            }
            EXPECT_NEAR(it->second.first, at.first, 0.5) << name;
            EXPECT_NEAR(it->second.second, at.second, 0.5) << name;
        }
        EXPECT_EQ(a.size(), b.size());
        if (started.contains("launch")) EXPECT_EQ(resized["launch"], started["launch"]);
    }
    // The menu, then the current stage tapped from it; `resize` (empty: none) at frame 250.
    void session(const std::string& start, const std::string& resize, json& menu, json& game) {
        screen = start;
        input.str("");
        if (!resize.empty()) input << "250 screen " << resize << "\n";
        menu = run(300);
        ASSERT_EQ(menu.value("scene", ""), "Main");
        const std::vector<json> row = buttonsInReadingOrder(menu, "SelectBtn");
        ASSERT_GE(row.size(), 4u);
        tap(300, row[3]);
        game = run(700);
        ASSERT_EQ(game.value("scene", ""), "Game");
    }
};

TEST_F(ResizeBlackBox, AResizedWindowIsLaidOutAsAScreenOfItsNewShape) {
    save(300);
    for (const char* shape : {"1100x700", "1536x2048", "540x1170"}) {
        SCOPED_TRACE(shape);
        json resizedMenu, resizedGame, menu, game;
        ASSERT_NO_FATAL_FAILURE(session("720x1280", shape, resizedMenu, resizedGame));
        ASSERT_NO_FATAL_FAILURE(session(shape, "", menu, game));
        expectSameLayout(resizedMenu, menu);
        expectSameLayout(resizedGame, game);
    }
}

}  // namespace
