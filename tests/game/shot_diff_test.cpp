// The window check's comparison: a thin line only the window's frame has is a seam, the same line in
// both frames is the picture, and small renderer differences pass.
#include <gtest/gtest.h>

#include "tools/shotdiff/shot_diff.hpp"

namespace {

shotdiff::Picture flat(uint32_t c) {
    shotdiff::Picture p{64, 48, {}};
    p.px.assign(size_t(p.w) * p.h, c);
    return p;
}
void row(shotdiff::Picture& p, int y, int x0, int x1, uint32_t c) {
    for (int x = x0; x <= x1; ++x) p.px[size_t(y) * p.w + x] = c;
}
void column(shotdiff::Picture& p, int x, int y0, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y) p.px[size_t(y) * p.w + x] = c;
}

TEST(ShotDiff, FindsTheSeamsOnlyTheTestPictureHas) {
    const uint32_t tile = 0xFF303840u;
    struct Case {
        const char* what;
        void (*draw)(shotdiff::Picture& test, shotdiff::Picture& reference);
        size_t lines;
        bool darker;
    };
    const Case cases[] = {
        {"a dark column across the tile", [](auto& t, auto&) { column(t, 40, 5, 30, 0xFF181C20u); }, 1, true},
        {"a light row under a label", [](auto& t, auto&) { row(t, 20, 3, 14, 0xFF606870u); }, 1, false},
        {"the same line in both", [](auto& t, auto& r) { row(t, 20, 3, 40, 0xFF181C20u); row(r, 20, 3, 40, 0xFF181C20u); }, 0, false},
        {"too short for a seam", [](auto& t, auto&) { row(t, 20, 3, 10, 0xFF181C20u); }, 0, false},
        {"an edge, not a line", [](auto& t, auto&) { for (int y = 20; y < 48; ++y) row(t, y, 0, 63, 0xFF181C20u); }, 0, false},
        {"a line a pixel lower than the reference's",
         [](auto& t, auto& r) { row(t, 21, 3, 40, 0xFF606870u); row(r, 20, 3, 40, 0xFF606870u); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = flat(tile), r = flat(tile);
        c.draw(t, r);
        const auto rep = shotdiff::compare(t, r, shotdiff::Bounds{});
        ASSERT_EQ(rep.lines.size(), c.lines);
        if (c.lines) EXPECT_EQ(rep.lines[0].darker, c.darker);
    }
}

TEST(ShotDiff, BoundsTheOverallDifference) {
    shotdiff::Bounds b;
    auto r = flat(0xFF808080u);
    auto nearly = flat(0xFF818081u);  // a level off in two channels: well inside
    EXPECT_TRUE(shotdiff::compare(nearly, r, b).passes(b));
    auto shifted = flat(0xFF8A8A8Au);  // ten levels everywhere: a different picture
    EXPECT_FALSE(shotdiff::compare(shifted, r, b).passes(b));
    auto patch = r;  // a block of 1% of the pixels far off
    for (int y = 0; y < 5; ++y) row(patch, y, 0, 5, 0xFF000000u);
    const auto rep = shotdiff::compare(patch, r, b);
    EXPECT_GT(rep.farShare, b.farShare);
    EXPECT_FALSE(rep.passes(b));
    EXPECT_FALSE(shotdiff::compare(flat(0), shotdiff::Picture{10, 10, std::vector<uint32_t>(100)}, b).passes(b));
}

}  // namespace
