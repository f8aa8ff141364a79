/*
 * Checks how anchors, pivots, offsets and scale turn into rectangles. The table-driven test
 * resizes the screen, builds one rect per LayoutCase and compares its canvas bounds, converted by
 * toLayout, with the expected layout rectangle. Two further tests cover scaling of nested rects
 * and reading offsets back after setting them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// One row of the table. Equal anchors make the test use anchoredPosition and sizeDelta; differing
// anchors make it use the four edge insets, and the unused group is left at zero.
struct LayoutCase {
    const char* what;
    int screenW, screenH;
    Vec2 anchorMin, anchorMax, pivot;
    float left, top, right, bottom;  // used when stretching (anchorMin != anchorMax)
    Vec2 anchoredPosition, sizeDelta;
    // May lie outside the 720x1280 layout: on the 720x1560 screen the top bar is expected at y =
    // 20 - 140 = -120.
    Rect expectLayout;  // x, y (top-left, layout pixels, y down), w, h
};

// Canvas bounds -> layout rectangle (top-left origin, y down).
Rect toLayout(Rect canvas) {
    // The canvas y axis points up, so the top edge is y + h. Only the corner is converted, as
    // canvas units and layout pixels have the same size.
    Vec2 tl = canvasToLayout({canvas.x, canvas.y + canvas.h});
    return {tl.x, tl.y, canvas.w, canvas.h};
}

class AnchorLayout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AnchorLayout, PlacesRectInTheView) {
    const LayoutCase& c = GetParam();
    Engine::get().screen().resize(c.screenW, c.screenH);
    Canvas* canvas = makeCanvas();
    RectTransform* rt = createUi("r", canvas->gameObject());
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    if (c.anchorMin == c.anchorMax) {
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
    } else {
        // Insets count inward from the anchors on each side. The top bar has both y anchors at the
        // top edge, so top 20 and bottom -100 put its edges 20 and 100 px below it, 80 px high.
        rt->setOffsets(c.left, c.top, c.right, c.bottom);
    }
    Rect r = toLayout(rt->canvasBounds());
    EXPECT_NEAR(r.x, c.expectLayout.x, 0.01f) << c.what;
    EXPECT_NEAR(r.y, c.expectLayout.y, 0.01f) << c.what;
    EXPECT_NEAR(r.w, c.expectLayout.w, 0.01f) << c.what;
    EXPECT_NEAR(r.h, c.expectLayout.h, 0.01f) << c.what;
}

// 720x1280 shows the layout exactly; 720x1560 (narrower than 9:16) widens the view to 1560 layout px
// high, 140 px above and below the layout. Edge-anchored rects follow the view, centred ones stay.
// clang-format off
const LayoutCase kCases[] = {
    {"top bar 720x1280", 720, 1280, {0, 1}, {1, 1}, {0.5f, 1}, 10, 20, 30, -100, {}, {}, {10, 20, 680, 80}},
    {"top bar 720x1560", 720, 1560, {0, 1}, {1, 1}, {0.5f, 1}, 10, 20, 30, -100, {}, {}, {10, -120, 680, 80}},
    {"full stretch insets 720x1280", 720, 1280, {0, 0}, {1, 1}, {0.5f, 0.5f}, 10, 20, 30, 40, {}, {},
     {10, 20, 680, 1220}},
    {"full stretch insets 720x1560", 720, 1560, {0, 0}, {1, 1}, {0.5f, 0.5f}, 10, 20, 30, 40, {}, {},
     {10, -120, 680, 1500}},
    {"bottom-right button 720x1280", 720, 1280, {1, 0}, {1, 0}, {1, 0}, 0, 0, 0, 0, {-20, 30}, {100, 50},
     {600, 1200, 100, 50}},
    {"bottom-right button 720x1560", 720, 1560, {1, 0}, {1, 0}, {1, 0}, 0, 0, 0, 0, {-20, 30}, {100, 50},
     {600, 1340, 100, 50}},
    {"centred panel 720x1560", 720, 1560, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, 0, 0, 0, 0, {0, 100},
     {400, 300}, {160, 390, 400, 300}},
    {"wide screen keeps height 1280x720", 1280, 720, {0, 1}, {0, 1}, {0, 1}, 0, 0, 0, 0, {0, 0}, {50, 50},
     {-(1280.0f / 720 * 1280 - 720) / 2, 0, 50, 50}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(TwoScreens, AnchorLayout, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string n = info.param.what;
                             // GoogleTest does not accept spaces or dashes in these names, so "top
                             // bar 720x1280" becomes "top_bar_720x1280". The names must still
                             // differ after this, so each case needs its own text.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(UiTest, NestedRectsScaleAboutTheirPivot) {
    Canvas* canvas = makeCanvas();
    RectTransform* panel = createUi("panel", canvas->gameObject());
    panel->sizeDelta = {400, 200};  // centred in the view
    RectTransform* child = createUi("child", panel->gameObject());
    // Insets of 10 leave 380x180 inside the 400x200 panel. Halved by the scale below, that is
    // 190x90 around (360, 640), which puts the top-left corner at (265, 595).
    child->stretch(10, 10, 10, 10);
    panel->gameObject()->transform().setLocalScale({0.5f, 0.5f, 1});
    Rect r = toLayout(child->canvasBounds());
    // The panel shrinks about its centre (360, 640): 200x100, the child's insets shrink too.
    EXPECT_NEAR(r.x, 265, 0.01f);
    EXPECT_NEAR(r.y, 595, 0.01f);
    EXPECT_NEAR(r.w, 190, 0.01f);
    EXPECT_NEAR(r.h, 90, 0.01f);
}

TEST_F(UiTest, OffsetsRoundTrip) {
    Canvas* canvas = makeCanvas();
    RectTransform* rt = createUi("r", canvas->gameObject());
    rt->anchorMin = {0.2f, 0.1f};
    rt->anchorMax = {0.8f, 0.5f};
    rt->pivot = {0.25f, 0.75f};
    // The order is left, top, right, bottom. Anchors and pivot are set beforehand, so the offsets
    // are applied to the final anchors.
    rt->setOffsets(5, 6, 7, 8);
    // offsetMin holds left and bottom; offsetMax holds right and top with the sign flipped,
    // because insets there run against the axes.
    EXPECT_EQ(rt->offsetMin(), Vec2(5, 8));
    EXPECT_EQ(rt->offsetMax(), Vec2(-7, -6));
    // The anchors span 0.6 of 720, or 432, less 5 + 7, giving 420. The height is 0.4 of 1280, or
    // 512, less 6 + 8, giving 498.
    EXPECT_NEAR(rt->size().x, 720 * 0.6f - 12, 0.01f);
    EXPECT_NEAR(rt->size().y, 1280 * 0.4f - 14, 0.01f);
}

}  // namespace
