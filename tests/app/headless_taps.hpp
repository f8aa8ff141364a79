#pragma once
// Scripted input for brickvolley-headless: a tap at a button's place and an aimed volley as --input
// lines, and the check that the dump shows that button where the script taps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>

namespace headless {

struct Tap {
    int frame;
    const char* button;
    int x, y;
};

// A press and its release two frames later (a dump's button centre may be fractional).
inline void writeTap(std::ostream& s, int frame, double x, double y) {
    s << frame << " down " << x << " " << y << "\n" << frame + 2 << " up " << x << " " << y << "\n";
}
inline void writeTap(std::ostream& s, const Tap& t) {
    writeTap(s, t.frame, t.x, t.y);
}
inline std::string tapLines(int frame, double x, double y) {
    std::ostringstream s;
    writeTap(s, frame, x, y);
    return s.str();
}

// An aimed volley: pressed on the board at (360, 900), dragged up over 18 frames to (x, 600) and let go.
inline void writeAim(std::ostream& s, int frame, int x) {
    s << frame << " down 360 900\n" << frame + 6 << " move " << (360 + x) / 2 << " 700\n"
      << frame + 12 << " move " << x << " 600\n" << frame + 18 << " up " << x << " 600\n";
}

// The tap lands on the named button: shown, reachable, interactable and centred where the script taps.
inline void expectTapTarget(const nlohmann::json& dump, const Tap& t) {
    for (const auto& b : dump.value("buttons", nlohmann::json::array()))
        if (b.value("name", "") == t.button && b.value("reachable", false)) {
            EXPECT_NEAR(b["center"][0].get<float>(), t.x, 2) << t.button;
            EXPECT_NEAR(b["center"][1].get<float>(), t.y, 2) << t.button;
            EXPECT_TRUE(b.value("interactable", false)) << t.button;
            return;
        }
    ADD_FAILURE() << t.button << " not reachable at frame " << t.frame << "; buttons: " << dump["buttons"].dump();
}

}  // namespace headless
