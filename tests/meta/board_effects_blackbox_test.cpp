// A laser brick the balls reach in the real game draws its beam: the main scene builds every one of the
// board's effect pools, not only those its screen names. With BV_SHOT_DIR set a frame of the beams is kept.
#include <fstream>
#include <string>

#include "headless_session.hpp"

namespace {

using nlohmann::json;

class BoardEffectsBlackBox : public metatest::HeadlessSession {};

// The saved player's stage 4 holds a vertical laser in column 2 and a horizontal one in column 8; an aim
// up the left side and then one up the right (seed 7) set each off.
TEST_F(BoardEffectsBlackBox, TheLasersBeamsShowWhereTheBallsSetThemOff) {
    save(300);
    headless::writeTap(input, 300, 494, 584);
    headless::writeAim(input, 800, 200);
    headless::writeAim(input, 1300, 520);
    struct Beam {
        int frame;
        const char* effect;
        double x;
    };
    const Beam beams[] = {{900, "effect/item_laser_vert", -1.92}, {1420, "effect/item_laser_horz", 1.92}};
    extraArgs = " --dump 900:'" + (root / "at900.json").string() + "'";
    const json end = run(1421, "laser_beams.png");
    std::ifstream first(root / "at900.json");
    const json at900 = json::parse(first, nullptr, false);
    for (const Beam& b : beams) {
        const json& d = b.frame == 900 ? at900 : end;
        ASSERT_EQ(d.value("stage", -1), 3) << d.dump();
        int shown = 0;
        for (const auto& e : d.value("effects", json::array()))
            if (e.value("template", "") == b.effect) {
                EXPECT_NEAR(e.value("x", 0.0), b.x, 0.01) << e.dump();
                ++shown;
            }
        EXPECT_GT(shown, 0) << b.effect << " at frame " << b.frame << ": " << d.value("effects", json::array()).dump();
    }
}

}  // namespace
