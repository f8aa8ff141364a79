/*
 * Checks on drawn pixels that one-line text shrinks to fit its box and is left alone when it
 * already fits. label() sets up a camera, a canvas and white text on black; after a frame,
 * litColumns() measures how wide the text came out.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/render/render_fixture.hpp"

using namespace engine;

namespace {

class TextFitDraw : public DrawTest {
protected:
    ui::Text* label(const char* s, bool wrap) {
        auto* cam = GameObject::create("cam")->addComponent<Camera>();
        cam->backgroundColor = Color::black();
        auto* root = ui::createUi("canvas", nullptr);
        root->gameObject()->addComponent<ui::Canvas>();
        auto* box = ui::createUi("label", root->gameObject());
        box->sizeDelta = {400, 200};  // 100 x 50 pixels at the centre of the 180-wide screen
        auto* t = box->gameObject()->addComponent<ui::Text>();
        t->text = s;
        t->font = "Title";
        t->fontSize = 80;
        t->wrap = wrap;
        t->color = Color::white();
        return t;
    }
    // Leftmost and rightmost lit columns of the drawn frame.
    std::pair<int, int> litColumns() const {
        // Start values for an empty range: a frame with nothing lit returns {180, -1}, which fails
        // the width checks.
        int lo = surface->w, hi = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (pixel(x, y).r > 100) lo = std::min(lo, x), hi = std::max(hi, x);
        return {lo, hi};
    }
};

TEST_F(TextFitDraw, AOneLineTextTooWideForItsBoxIsDrawnSmallerInsideIt) {
    label("WWWWWWWWWWWW", false);
    frame();
    auto [lo, hi] = litColumns();
    // The box covers 100 px around column 90, so 40 to 140, with one pixel of slack at each side.
    EXPECT_GE(lo, 39);
    EXPECT_LE(hi, 141);
    EXPECT_GT(hi - lo, 85) << "it still fills its box";
}

TEST_F(TextFitDraw, AOneLineTextThatFitsKeepsItsSize) {
    ui::Text* t = label("WW", false);
    frame();
    auto [lo, hi] = litColumns();
    // 720 layout units map to 180 pixels, hence the division by 4.
    EXPECT_NEAR(hi - lo + 1, t->preferredWidth() / 4, 3);
}

}  // namespace
