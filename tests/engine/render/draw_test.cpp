#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/runtime_texture.hpp"
#include "engine/ui/raw_image.hpp"

#include "engine/render/bake_cache.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/sprites.hpp"
#include "engine/render/text_block.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "render_fixture.hpp"

using namespace engine;

namespace {

// The size is half the height seen, in world units: 1.6 shows 3.2 units, which on 320 rows makes
// 100 pixels per unit.
Camera* camera(float size, Color bg) {
    auto* cam = GameObject::create("cam")->addComponent<Camera>();
    cam->size = size;
    cam->backgroundColor = bg;
    return cam;
}

// Without a sprite the renderer paints a plain block of the colour. The component is returned so a
// test can add a sprite or set more flags.
SpriteRenderer* rect(Vec2 pos, Vec2 size, Color c, const char* layer, int order) {
    auto* s = GameObject::create("r")->addComponent<SpriteRenderer>();
    s->transform().setPosition(pos);
    s->size = size;
    s->color = c;
    s->sortingLayer = layer;
    s->orderInLayer = order;
    return s;
}

// Allows a difference of 2 in 255 for rounding and leaves alpha out. The text tells which spot
// failed, since one frame is often read in several places.
void expectColor(SDL_Color got, Color want, const char* where) {
    EXPECT_NEAR(got.r, want.r8(), 2) << where;
    EXPECT_NEAR(got.g, want.g8(), 2) << where;
    EXPECT_NEAR(got.b, want.b8(), 2) << where;
}

TEST_F(DrawTest, CameraBackgroundAndSortingLayersThenOrderThenHierarchy) {
    camera(1.6f, Color::fromHex("#102030"));  // 100 px per unit on a 320 px tall screen
    Color red = Color::fromHex("#FF0000"), green = Color::fromHex("#00FF00"),
          blue = Color::fromHex("#0000FF");
    // Made in the opposite order of how they must stack.
    rect({0, 0}, {1, 1}, blue, "UI", 0);
    rect({0, 0}, {1, 1}, green, "Game", 5);
    rect({0, 0}, {1, 1}, red, "Game", 1);
    // World x -0.6 lies 60 pixels left of the centre column 90, so this pair is read at column 30.
    rect({-0.6f, 0}, {0.4f, 0.4f}, red, "Default", 0);
    rect({-0.6f, 0}, {0.4f, 0.4f}, green, "Default", 0);  // same key: later in the hierarchy on top
    // This pair covers columns 130 to 170 and the centre blocks end at 140, so column 160 shows
    // the pair alone.
    rect({0.6f, 0}, {0.4f, 0.4f}, red, "Game", 2);
    rect({0.6f, 0}, {0.4f, 0.4f}, green, "Game", -4);  // a negative order stays below
    frame();
    expectColor(pixel(90, 160), blue, "centre: UI over Game");
    expectColor(pixel(30, 160), green, "left: later sibling");
    expectColor(pixel(160, 160), red, "right: order 2 over order -4");
    expectColor(pixel(5, 5), Color::fromHex("#102030"), "background");
}

TEST_F(DrawTest, CameraConvertsBetweenWorldAndScreen) {
    Camera* cam = camera(1.6f, Color::black());
    cam->transform().setPosition({2, 1});
    // The camera's own position always lands in the middle of the 180 x 320 screen.
    EXPECT_EQ(cam->worldToScreen({2, 1}), Vec2(90, 160));
    // Screen y grows downwards, so one unit up is 160 - 100 = 60. The x of 190 is beyond the
    // screen's width and is still converted, not clamped.
    EXPECT_EQ(cam->worldToScreen({3, 2}), Vec2(190, 60));
    Vec2 back = cam->screenToWorld({190, 60});
    EXPECT_NEAR(back.x, 3, 1e-5f);
    EXPECT_NEAR(back.y, 2, 1e-5f);
    // Half of 180 pixels at 100 pixels per unit.
    EXPECT_NEAR(cam->halfWidth(), 0.9f, 1e-5f);
}

TEST_F(DrawTest, ScreenCanvasDrawsOverCamerasAndFadesWithItsGroup) {
    camera(1.6f, Color::black());
    // A world sprite on a high layer and order, to show that neither lifts it over a screen
    // canvas.
    rect({0, 0}, {3, 3}, Color::fromHex("#FF0000"), "UI_Over", 100);
    auto* root = ui::createUi("canvas", nullptr);
    root->gameObject()->addComponent<ui::Canvas>();
    auto* img = ui::createUi("img", root->gameObject());
    img->stretch();
    img->gameObject()->addComponent<ui::Image>()->color = Color::fromHex("#0000FF");
    frame();
    expectColor(pixel(90, 160), Color::fromHex("#0000FF"), "canvas on top");
    auto* group = img->gameObject()->addComponent<ui::CanvasGroup>();
    // Half of the blue image over the red sprite leaves about 128 red and 127 blue.
    group->alpha = 0.5f;
    frame();
    SDL_Color p = pixel(90, 160);
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_NEAR(p.b, 127, 3);
}

// Keeps the canvas's default mode, which draws on the screen over the cameras, and sets only the
// layer that orders it among other canvases. The returned root is the parent for the images.
ui::RectTransform* canvasWithLayer(const char* layer) {
    auto* root = ui::createUi("canvas", nullptr);
    root->gameObject()->addComponent<ui::Canvas>()->sortingLayer = layer;
    return root;
}

TEST_F(DrawTest, AWorldSpriteOverCanvasesSortsAmongTheScreenCanvasesByItsLayer) {
    camera(1.6f, Color::black());
    auto* menu = ui::createUi("menu", canvasWithLayer("UI")->gameObject());
    menu->stretch();
    menu->gameObject()->addComponent<ui::Image>()->color = Color::fromHex("#0000FF");
    auto* top = ui::createUi("top", canvasWithLayer("Top")->gameObject());
    // The third value moves the right edge in by 480, leaving 240 layout units, which at 4 per
    // pixel are columns 0 to 59.
    top->stretch(0, 0, 480, 0);  // the left third of the screen (720 layout units wide)
    top->gameObject()->addComponent<ui::Image>()->color = Color::fromHex("#00FF00");
    // Covers columns 40 to 140. Column 50 is therefore shared with the Top canvas and column 90
    // only with the UI one, so two reads show the sprite sitting between them.
    rect({0, 0}, {1, 1}, Color::fromHex("#FF0000"), "Popup", 0)->overCanvases = true;
    // World y 1.2 is row 160 - 120 = 40. Even on the Top layer with order 99 it stays hidden,
    // because overCanvases is not set.
    rect({0, 1.2f}, {0.4f, 0.4f}, Color::fromHex("#FFFFFF"), "Top", 99);  // plain world: under every canvas
    frame();
    expectColor(pixel(90, 160), Color::fromHex("#FF0000"), "over the UI canvas");
    expectColor(pixel(50, 160), Color::fromHex("#00FF00"), "under the Top canvas");
    expectColor(pixel(90, 40), Color::fromHex("#0000FF"), "a plain world sprite stays under");
}

TEST_F(DrawTest, ARawImageShowsADecodedPictureAndBrokenBytesAreLogged) {
    std::vector<std::string> errors;
    // The sink writes into a local vector, so it is removed at the end of the test.
    setLogSink([&](LogLevel l, std::string_view m) {
        if (l == LogLevel::Error) errors.emplace_back(m);
    });
    // A 2x1 picture: red on the left, green on the right, as a downloaded file would bring it.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    static_cast<uint32_t*>(src->pixels)[0] = SDL_MapRGBA(src->format, 255, 0, 0, 255);
    static_cast<uint32_t*>(src->pixels)[1] = SDL_MapRGBA(src->format, 0, 255, 0, 255);
    // Far more room than a 2x1 PNG needs; the buffer is cut to the written length below.
    std::vector<char> png(4096);
    SDL_RWops* rw = SDL_RWFromMem(png.data(), int(png.size()));
    // The last argument 0 leaves the stream open, so its position can still be read as the file's
    // length.
    ASSERT_EQ(IMG_SavePNG_RW(src, rw, 0), 0) << IMG_GetError();
    png.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(src);

    auto picture = RuntimeTexture::fromBytes(std::string_view(png.data(), png.size()), "banner.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), Vec2(2, 1));
    // Begins like a PNG but has no picture behind it, so decoding has to fail and not just the
    // check of the first bytes.
    EXPECT_EQ(RuntimeTexture::fromBytes("\x89PNG but not really", "broken.png"), nullptr);
    EXPECT_EQ(RuntimeTexture::fromBytes("", "empty.png"), nullptr);
    // One error each for the broken and the empty input, and none for the good picture.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("broken.png"), std::string::npos);

    auto* root = ui::createUi("canvas", nullptr);
    root->gameObject()->addComponent<ui::Canvas>();
    auto* rt = ui::createUi("banner", root->gameObject());
    rt->stretch();
    auto* image = rt->gameObject()->addComponent<ui::RawImage>();
    frame();
    expectColor(pixel(90, 160), Color::black(), "no picture, no placeholder: nothing");
    image->texture = picture;
    frame();
    // The two pixels are stretched over 180 columns; columns 20 and 160 are far from the middle,
    // where filtering could mix them.
    expectColor(pixel(20, 160), Color::fromHex("#FF0000"), "picture, left");
    expectColor(pixel(160, 160), Color::fromHex("#00FF00"), "picture, right");
    // A new renderer gets the picture uploaded again.
    engine::Engine::get().renderer = nullptr;
    // This frame runs with no renderer at all, so drawing must cope with that before the old one
    // returns.
    frame();
    engine::Engine::get().renderer = ren;
    frame();
    expectColor(pixel(160, 160), Color::fromHex("#00FF00"), "after a renderer change");
    setLogSink(nullptr);
}

TEST_F(DrawTest, CameraCanvasSortsWithItsCamerasRenderersAndLaterCamerasDrawOver) {
    Camera* back = camera(1.6f, Color::black());
    rect({0, 0}, {3, 3}, Color::fromHex("#FF0000"), "Default", 0);
    // Covers rows 140 to 180. The check at row 158 is inside the canvas's half too, so green there
    // means the sprite is over the canvas.
    rect({0.6f, 0}, {0.4f, 0.4f}, Color::fromHex("#00FF00"), "UI_Over", 0);
    auto* root = ui::createUi("canvas", nullptr);
    auto* canvas = root->gameObject()->addComponent<ui::Canvas>();
    // In this mode the canvas takes its place among the camera's sprites by its layer: over
    // Default and under UI_Over.
    canvas->renderMode = ui::Canvas::RenderMode::CameraSpace;
    canvas->camera = back;
    canvas->sortingLayer = "UI";
    auto* img = ui::createUi("img", root->gameObject());
    // The view is 1280 layout units high, and the fourth value lifts the bottom edge by 640, which
    // leaves rows 0 to 159.
    img->stretch(0, 0, 0, 640);  // top half of the view
    img->gameObject()->addComponent<ui::Image>()->color = Color::fromHex("#0000FF");
    frame();
    expectColor(pixel(90, 40), Color::fromHex("#0000FF"), "canvas over Default");
    expectColor(pixel(150, 158), Color::fromHex("#00FF00"), "UI_Over sprite over the canvas");
    expectColor(pixel(90, 300), Color::fromHex("#FF0000"), "below the canvas");
    // A second camera with a higher depth clears and draws over the first one's picture.
    Camera* front = camera(1.6f, Color::fromHex("#202020"));
    front->depth = 1;
    front->cullingMask = 0;  // draws nothing but its background
    frame();
    expectColor(pixel(90, 40), Color::fromHex("#202020"), "front camera background");
}

TEST_F(DrawTest, FilledImagesCoverTheirFraction) {
    // 180x320 screen: the layout is 720 wide, 4 layout px per screen px.
    auto* root = ui::createUi("canvas", nullptr);
    root->gameObject()->addComponent<ui::Canvas>();
    struct Case {
        FillMethod method;
        // Which side the fill starts from. The cases show 0 and 1 as left and right for
        // Horizontal, 0 as the bottom for Vertical, and 2 as the top for Radial360.
        int origin;
        float amount;
        // One point the fill must cover and one it must leave. A quarter of 180 columns is 45, so
        // filling from the left covers column 10 but not 60, and from the right covers 170 but not
        // 120.
        Vec2 inside, outside;  // screen pixels
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {10, 160}, {60, 160}},
        {FillMethod::Horizontal, 1, 0.25f, {170, 160}, {120, 160}},
        {FillMethod::Vertical, 0, 0.5f, {90, 300}, {90, 20}},
        // Radial from the top, clockwise, a quarter: the top-right quadrant only.
        {FillMethod::Radial360, 2, 0.25f, {150, 60}, {30, 60}},
    };
    for (const Case& c : cases) {
        auto* img = ui::createUi("img", root->gameObject());
        img->stretch();
        auto* im = img->gameObject()->addComponent<ui::Image>();
        im->type = ImageType::Filled;
        im->fillMethod = c.method;
        im->fillOrigin = c.origin;
        im->fillAmount = c.amount;
        // No camera exists here to paint a background, so the screen is blackened by hand or the
        // last case's picture would remain.
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        frame();
        SDL_Color in = pixel(static_cast<int>(c.inside.x), static_cast<int>(c.inside.y));
        SDL_Color out = pixel(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y));
        // An image without a colour or sprite set is white, so red alone tells covered from empty.
        EXPECT_EQ(in.r, 255) << static_cast<int>(c.method) << " origin " << c.origin;
        EXPECT_EQ(out.r, 0) << static_cast<int>(c.method) << " origin " << c.origin;
        // Removed at once, so that this image is not drawn again in the next case.
        destroyImmediate(img->gameObject());
    }
}

TEST_F(DrawTest, UnchangedTextIsNotRenderedAgainAndANewNumberRendersOnlyItself) {
    if (!Fonts::available()) GTEST_SKIP() << "Noto fonts not installed";
    camera(1.6f, Color::black());
    std::vector<TextRenderer*> numbers;
    for (int i = 0; i < 20; ++i) {
        auto* t = GameObject::create("n")->addComponent<TextRenderer>();
        t->text = std::to_string(i);
        // This material draws each text twice, as fill and as outline, which makes 20 numbers cost
        // at least 40 renders.
        t->material = "Outline";
        numbers.push_back(t);
    }
    frame();
    uint64_t first = TextCache::renders();
    EXPECT_GE(first, 40u);  // fill and outline of each
    for (int i = 0; i < 5; ++i)
        frame();
    // The count must not move while nothing changes, however many frames are drawn.
    EXPECT_EQ(TextCache::renders(), first);
    numbers[3]->text = "1,500";
    frame();
    // Just the fill and outline of the one changed number; the other 19 come from the cache.
    EXPECT_EQ(TextCache::renders(), first + 2);
}

TEST_F(DrawTest, TextCacheDropsTheLeastRecentlyUsed) {
    if (!Fonts::available()) GTEST_SKIP() << "Noto fonts not installed";
    // Four entries fill the cache, so the fifth has to push one out.
    TextCache::setCapacity(4);
    FontFace f = Fonts::face("Body", "a");
    for (const char* s : {"a", "b", "c", "d"})
        TextCache::get(f, 20, 0, s);
    TextCache::get(f, 20, 0, "a");  // a is fresh again; b is the oldest
    TextCache::get(f, 20, 0, "e");
    EXPECT_EQ(TextCache::size(), 4u);
    // The render count tells a hit from a miss: asking for a leaves it alone, while asking for b,
    // which was dropped, adds one.
    uint64_t n = TextCache::renders();
    TextCache::get(f, 20, 0, "a");
    EXPECT_EQ(TextCache::renders(), n);
    TextCache::get(f, 20, 0, "b");
    EXPECT_EQ(TextCache::renders(), n + 1);
    // The cache is shared by all tests in the process, so its capacity is put back.
    TextCache::setCapacity(768);
}

// A held text is asked again without its key: it must count as used, and read as gone once the cache
// dropped it (its texture is destroyed then).
TEST_F(DrawTest, AHeldTextCountsAsUsedAndReadsAsGoneOnceDropped) {
    if (!Fonts::available()) GTEST_SKIP() << "Noto fonts not installed";
    // With room for two, a and b fill the cache and every further text drops the older one.
    TextCache::setCapacity(2);
    FontFace f = Fonts::face("Body", "a");
    TextCache::Handle a = TextCache::hold(f, 20, 0, "a");
    TextCache::get(f, 20, 0, "b");
    TextCache::Entry e;
    ASSERT_TRUE(TextCache::reuse(a, e));  // a is fresh again; b is the oldest
    EXPECT_NE(e.texture, nullptr);
    // This drops b, because the reuse above made a the newer of the two.
    TextCache::get(f, 20, 0, "c");
    EXPECT_TRUE(TextCache::reuse(a, e));
    // The text is already cached, and asking for it makes it the newest, which leaves a as the
    // next to go.
    TextCache::Handle c = TextCache::hold(f, 20, 0, "c");
    TextCache::get(f, 20, 0, "d");  // drops a
    EXPECT_FALSE(TextCache::reuse(a, e));
    // Here c was still in the cache, so this shows that dropping the textures ends a handle even
    // without being pushed out.
    TextCache::dropTextures();
    EXPECT_FALSE(TextCache::reuse(c, e));
    // A handle that was never filled reads as gone too.
    EXPECT_FALSE(TextCache::reuse(nullptr, e));
    TextCache::setCapacity(768);
}

TEST_F(DrawTest, ASpriteAskedForAgainAfterItsTexturesWereDroppedIsMadeAnew) {
    SDL_Texture* first = Sprites::texture("game/ball", 28, 28);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Sprites::texture("game/ball", 28, 28), first);
    Sprites::dropTextures();  // forgotten, not destroyed: a new one cannot take its address
    EXPECT_NE(Sprites::texture("game/ball", 28, 28), first);
}

TEST_F(DrawTest, ASpriteDrawnBeforeAnyTextIsServedBakedFromTheSecondFrameOn) {
    if (!Fonts::available()) GTEST_SKIP() << "Noto fonts not installed";
    camera(1.6f, Color::black());
    // Tinted and resized: drawn from a baked copy once the same request comes on a second frame.
    SpriteRenderer* brick = rect({0, 0}, {1.3f, 1.1f}, Color::fromHex("#40C0FF"), "Default", 0);
    brick->sprite = "game/brick";
    auto* t = GameObject::create("n")->addComponent<TextRenderer>();
    t->text = "12";
    t->sortingLayer = "Default";
    // Puts the number over the brick within the same layer.
    t->orderInLayer = 1;
    // The first frame only notes the request. Baking waits until it comes again, so an image drawn
    // once costs no extra texture.
    frame();
    EXPECT_EQ(bake::count(), 0u);
    frame();
    const size_t baked = bake::count();
    EXPECT_EQ(baked, 1u);  // the brick; the white number is copied as it was rendered
    // The brick is 130 pixels wide and covers columns 25 to 155, so this spot shows the brick and
    // lies clear of the number in the middle.
    const SDL_Color before = pixel(60, 160);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(bake::count(), baked);
    const SDL_Color after = pixel(60, 160);
    // SDL_Color has no comparison of its own, so the channels are compared as tuples.
    EXPECT_EQ(std::tie(before.r, before.g, before.b), std::tie(after.r, after.g, after.b));
}

}  // namespace

namespace {

// ARGB pixels of a w x h picture from `at(x, y)`.
SDL_Surface* picture(int w, int h, uint32_t (*at)(int, int, int, int)) {
    // The caller owns the surface and frees it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Pitch counts bytes and may include padding at the end of a row, so rows are stepped by pitch
    // / 4 pixels and not by w.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = at(x, y, w, h);
    return s;
}

// A background whose every pixel differs, alpha too, so any blending slip shows.
void paintBackground(SDL_Surface* target) {
    // Depends only on the position, so painting twice gives two equal starting points. Pixel (10,
    // 2) gets alpha 255 - 32 = 223, red 70, green 10 and blue 12; alpha never falls below 159.
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x)
            static_cast<uint32_t*>(target->pixels)[y * (target->pitch / 4) + x] =
                ((255 - (x * 3 + y) % 97) << 24) | ((x * 7 & 255) << 16) | ((y * 5 & 255) << 8) | ((x + y) & 255);
}

// Paints once through the renderer's own path and once on the known target, each over the same background
// and clip, and counts the pixels in which the two pictures differ. The known target stays set.
int pixelsDifferingFromTheRenderers(SDL_Renderer* ren, SDL_Surface* surface, const SDL_Rect& clip,
                                    const std::function<void()>& paint) {
    auto draw = [&](SDL_Surface* target) {
        paintBackground(surface);
        bake::setTarget(ren, target);
        SDL_RenderSetClipRect(ren, clip.w > 0 ? &clip : nullptr);
        paint();
        SDL_RenderFlush(ren);
        SDL_RenderSetClipRect(ren, nullptr);
    };
    draw(nullptr);
    SDL_Surface* want = SDL_ConvertSurface(surface, surface->format, 0);
    draw(surface);
    int differ = 0;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            const auto at = [&](SDL_Surface* s) { return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
            differ += at(want) != at(surface);
        }
    SDL_FreeSurface(want);
    return differ;
}

}  // namespace

// Every alpha over every colour, so that a slip in any lane of a blend shows.
uint32_t everyAlpha(int x, int y, int, int) {
    // The alpha steps by 11 along a row and 7 down a column, wrapping at 256, so neighbours differ
    // widely. Pixel (1, 1) gets alpha 18, red 30, green 13 and blue 0.
    return static_cast<uint32_t>((x * 11 + y * 7) % 256) << 24 | ((x * 29 + y) & 255) << 16 | ((y * 13) & 255) << 8 |
           ((x ^ y) & 255);
}

// The same copy drawn by the renderer and by the bake cache, blended on the target's pixels when `known`.
void expectSameCopy(SDL_Renderer* ren, SDL_Surface* surface, SDL_Texture* tex, const SDL_Rect& dst, bool known,
                    const SDL_Rect& clip = {0, 0, 0, 0}) {
    // A clip of width 0 means none, and a null pointer switches clipping off.
    SDL_RenderSetClipRect(ren, clip.w > 0 ? &clip : nullptr);
    paintBackground(surface);
    SDL_RenderCopy(ren, tex, nullptr, &dst);
    // SDL may queue drawing commands, so they are flushed before the surface's pixels are read or
    // painted over.
    SDL_RenderFlush(ren);
    // Converting to the same format makes a separate copy, which keeps this result while the
    // surface is used again.
    SDL_Surface* want = SDL_ConvertSurface(surface, surface->format, 0);
    paintBackground(surface);
    // With the surface given, the cache may blend straight onto its pixels; with null it has to go
    // through the renderer. Both ways must give the same picture.
    bake::setTarget(ren, known ? surface : nullptr);
    bake::copy(ren, tex, dst);
    SDL_RenderFlush(ren);
    // The target is withdrawn so that later drawing does not count on this surface.
    bake::setTarget(ren, nullptr);
    SDL_RenderSetClipRect(ren, nullptr);
    // Compares the whole surface with no tolerance, so a pixel touched outside the copied area or
    // the clip fails as well.
    EXPECT_EQ(std::memcmp(want->pixels, surface->pixels, static_cast<size_t>(surface->pitch) * surface->h), 0);
    SDL_FreeSurface(want);
}

TEST_F(DrawTest, ABakedCopyPaintsExactlyWhatABlendedCopyPaints) {
    struct Case {
        const char* what;
        // A plain function pointer, which works for the lambdas below because they capture
        // nothing.
        uint32_t (*at)(int, int, int, int);
        int x, y;
        SDL_Rect clip;  // w 0: no clip
    };
    const Case cases[] = {
        // Opaque middle, translucent rim, transparent cut corners: copied in parts.
        {"panel",
         [](int x, int y, int w, int h) -> uint32_t {
             // The distance to the nearest edge, 0 on the outermost pixels.
             const int e = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
             // Cuts the corners along a slant: (3, 4) adds up to 7 and is transparent, (6, 6) adds
             // up to 12 and stays.
             if (std::min(x, w - 1 - x) + std::min(y, h - 1 - y) < 12) return 0;
             return (e < 5 ? 0x60000000u : 0xFF000000u) | 0x3080C0u;
         },
         5, 10, {}},
        {"panel off the left and top edges",
         [](int x, int y, int w, int h) -> uint32_t {
             // Without cut corners, and placed so that 40 columns and 30 rows fall outside the
             // target.
             const int e = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
             return (e < 5 ? 0x60000000u : 0xFF000000u) | 0xC08030u;
         },
         -40, -30, {}},
        // Translucent inside transparent margins: only the part that shows is copied.
        {"glow",
         [](int x, int y, int w, int h) -> uint32_t {
             // For 170 x 150 this is columns 43 to 126 and rows 51 to 99.
             const bool inside = x > w / 4 && x < 3 * w / 4 && y > h / 3 && y < 2 * h / 3;
             // Alpha rises from left to right, for example 85 * 255 / 170 = 127 in the middle.
             return inside ? (static_cast<uint32_t>(x * 255 / w) << 24) | 0xFFE080u : 0;
         },
         0, 100, {}},
        {"opaque block", [](int x, int y, int, int) -> uint32_t { return 0xFF000000u | (x << 8) | y; }, 3, 3, {}},
        // Odd columns and an odd width left by the right edge.
        {"every alpha off the right edge", everyAlpha, 13, 7, {}},
        {"every alpha inside a clip", everyAlpha, 2, 1, {5, 9, 61, 70}},
        {"panel cut by a clip through its solid middle",
         [](int x, int y, int w, int h) -> uint32_t {
             // The panel starts at column 4, so the clip's columns 50 to 82 are its own 46 to 78,
             // well inside the 9 pixel rim at each side.
             const int e = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
             return (e < 9 ? 0x90000000u : 0xFF000000u) | 0x40A060u;
         },
         4, 20, {50, 0, 33, 320}},
    };
    for (const Case& c : cases)
        for (bool known : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (known ? ", on the known target" : ""));
            SDL_Surface* pixels = picture(170, 150, c.at);
            SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, pixels);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            // Hands the cache the pixels behind the texture, since a texture's contents cannot
            // simply be read back.
            bake::keepSource(ren, tex, pixels);
            expectSameCopy(ren, surface, tex, SDL_Rect{c.x, c.y, 170, 150}, known, c.clip);
            // Done before the texture is destroyed, because a later one could get the same address
            // and be taken for it.
            bake::forget(tex);
            SDL_DestroyTexture(tex);
            SDL_FreeSurface(pixels);
        }
}

// A resized, tinted bake is blended from the pixels it was baked from.
TEST_F(DrawTest, ABakedResizedTintedImageBlendsOnTheKnownTargetAsTheRendererDoes) {
    SDL_Surface* pixels = picture(64, 48, everyAlpha);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, pixels);
    bake::keepSource(ren, tex, pixels);
    const Color tint = Color::fromHex("#FFC080E0");
    SDL_Texture* baked = nullptr;
    // Baking starts when the same request returns in a later frame, so a frame is run before each
    // try and the loop ends at the first result.
    for (int i = 0; i < 3 && !baked; ++i) {
        frame();
        baked = bake::get(ren, tex, SDL_Rect{0, 0, 64, 48}, 101, 77, tint, nullptr);
    }
    ASSERT_NE(baked, nullptr);
    // Getting the original back would mean nothing was baked, and the comparison would test the
    // wrong texture.
    ASSERT_NE(baked, tex);
    // Drawn at the size it was baked for, so no further scaling enters the comparison.
    expectSameCopy(ren, surface, baked, SDL_Rect{37, 61, 101, 77}, true);
    bake::forget(tex);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pixels);
}

// A caller's memo of a bake answers only while the bake stands: gone with its source, it names nothing.
TEST_F(DrawTest, ABakesMemoAnswersOnlyWhileTheBakeStands) {
    SDL_Surface* pixels = picture(64, 48, everyAlpha);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, pixels);
    bake::keepSource(ren, tex, pixels);
    const Color tint = Color::fromHex("#FFC080E0");
    bake::Memo memo;
    auto ask = [&](Color c) { return bake::get(ren, tex, SDL_Rect{0, 0, 64, 48}, 101, 77, c, nullptr, &memo); };
    SDL_Texture* baked = nullptr;
    for (int i = 0; i < 3 && !baked; ++i) {
        frame();
        baked = ask(tint);
    }
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(ask(tint), baked);
    EXPECT_EQ(bake::get(ren, tex, SDL_Rect{0, 0, 64, 48}, 101, 77, tint, nullptr), baked);
    EXPECT_EQ(ask(Color::fromHex("#FFC080")), nullptr);  // another colour is another bake, new this frame
    EXPECT_EQ(ask(tint), baked);
    bake::forget(tex);
    EXPECT_EQ(ask(tint), nullptr);  // the bake went with its source
    EXPECT_EQ(bake::count(), 0u);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pixels);
}

TEST_F(DrawTest, AFillOnTheKnownTargetMatchesTheRenderersOwn) {
    struct Case {
        const char* what;
        Rect rect;
        SDL_Rect clip;  // w 0: no clip
    };
    const Case cases[] = {
        {"whole target", {0, 0, 180, 320}, {0, 0, 0, 0}},
        {"off the right and bottom edges", {150, 290, 80, 90}, {0, 0, 0, 0}},
        {"inside a clip", {10, 10, 160, 300}, {20, 40, 100, 90}},
        {"outside the clip", {0, 0, 50, 50}, {100, 100, 20, 20}},
        {"odd width at an odd column", {3, 5, 77, 40}, {0, 0, 0, 0}},
    };
    const char* colours[] = {"#0B0F12B8", "#00000001", "#FFFFFF40", "#80C04073", "#0B0F12FE", "#80C040FF"};
    Painter painter(ren);
    for (const Case& c : cases)
        for (const char* colour : colours) {
            SCOPED_TRACE(std::string(c.what) + " " + colour);
            EXPECT_EQ(pixelsDifferingFromTheRenderers(ren, surface, c.clip, [&] {
                          painter.fill(Affine2{1, 0, 0, 1, 0, 0}, c.rect, Color::fromHex(colour));
                      }),
                      0);
        }
    bake::setTarget(ren, nullptr);
}

// A nine-slice image the software renderer has not baked (a new size each frame while it animates) is
// copied in nine pieces: together they cover exactly its rectangle, the right way up, wherever the slices
// meet, even when a border slice comes out a pixel wider or narrower than its texels.
TEST_F(DrawTest, AnUnbakedNineSliceCoversExactlyItsRectangle) {
    struct Case {
        const char* what;
        float border;  // drawn border, in pixels, of a 10-texel border
        Rect rect;     // y up from the affine's origin
    };
    const Case cases[] = {
        {"borders a pixel wider", 10.6f, {20.3f, 10.2f, 60, 44}},
        {"borders a pixel narrower", 9.4f, {20, 10, 60, 44}},
        {"borders as drawn", 10, {20.4f, 10.4f, 60, 44}},
    };
    // Red along the top edge, green along the left one, blue elsewhere: a slice turned over shows.
    SDL_Surface* pixels = picture(40, 40, [](int x, int y, int, int) -> uint32_t {
        return y < 5 ? 0xFFE03030u : x < 5 ? 0xFF30E030u : 0xFF3030E0u;
    });
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, pixels);  // not kept: never baked
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const Affine2 m{1, 0, 0, -1, 0, 200};  // y up, as the canvases draw
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_FillRect(surface, nullptr, 0xFF000000u);
        Painter(ren).sliced(tex, m, c.rect, Color::white(), {c.border, c.border}, {c.border, c.border},
                            {0.25f, 0.25f}, {0.25f, 0.25f});
        const int x0 = roundToInt(c.rect.x), x1 = roundToInt(c.rect.x + c.rect.w);
        const int y0 = roundToInt(200 - c.rect.y - c.rect.h), y1 = roundToInt(200 - c.rect.y);
        int holes = 0, spills = 0;
        for (int y = y0 - 2; y < y1 + 2; ++y)
            for (int x = x0 - 2; x < x1 + 2; ++x) {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                const SDL_Color p = pixel(x, y);
                const bool painted = p.r > 100 || p.g > 100 || p.b > 100;
                holes += inside && !painted;
                spills += !inside && painted;
            }
        EXPECT_EQ(holes, 0);
        EXPECT_EQ(spills, 0);
        EXPECT_GT(pixel((x0 + x1) / 2, y0 + 1).r, 200) << "the top edge";
        EXPECT_GT(pixel(x0 + 1, (y0 + y1) / 2).g, 200) << "the left edge";
        EXPECT_GT(pixel((x0 + x1) / 2, y1 - 2).b, 200) << "the bottom edge";
    }
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pixels);
}

namespace {

// A turned image drawn on the known target paints, byte for byte, what the renderer's own triangles paint:
// the same pixels covered (shared edges once), the same texel at each and the same blend.
TEST_F(DrawTest, ATurnedImageOnTheKnownTargetPaintsWhatTheRenderersTrianglesPaint) {
    struct Case {
        const char* what;
        Vec2 at;
        float degrees;
        Vec2 scale;  // negative: mirrored
        Rect uv;
        const char* tint;
        SDL_BlendMode mode;
        SDL_Rect clip;  // w 0: no clip
    };
    const Case cases[] = {
        {"a slight turn", {90, 160}, 3.5f, {1, 1}, {0, 0, 1, 1}, "#FFFFFFFF", SDL_BLENDMODE_BLEND, {}},
        {"an aim dot's turn, tinted and faded", {61.3f, 97.8f}, 127.4f, {0.8f, 0.8f}, {0, 0, 1, 1}, "#80C0FF99",
         SDL_BLENDMODE_BLEND, {}},
        {"enlarged and mirrored", {100.6f, 200.2f}, -41, {-2.3f, 1.7f}, {0, 0, 1, 1}, "#FFFFFFFF",
         SDL_BLENDMODE_BLEND, {}},
        {"a part of the texture", {80, 120}, 212, {1.4f, 0.6f}, {0.2f, 0.35f, 0.5f, 0.4f}, "#E0FF8080",
         SDL_BLENDMODE_BLEND, {}},
        {"opaque copy, no blending", {70, 240}, 63, {1, 1.2f}, {0, 0, 1, 1}, "#C0A0FFFF", SDL_BLENDMODE_NONE, {}},
        {"off the left and top edges", {12, 9}, 28, {1.5f, 1.5f}, {0, 0, 1, 1}, "#FFFFFFFF", SDL_BLENDMODE_BLEND, {}},
        {"off the right and bottom edges", {170, 310}, 301, {1.2f, 1}, {0, 0, 1, 1}, "#FFFFFFC0",
         SDL_BLENDMODE_BLEND, {}},
        {"inside a clip", {90, 160}, 77, {1.3f, 1.3f}, {0, 0, 1, 1}, "#FFFFFFFF", SDL_BLENDMODE_BLEND, {70, 130, 45, 38}},
        {"nearly a quarter turn", {90, 160}, 90.01f, {1, 1}, {0, 0, 1, 1}, "#FFFFFFFF", SDL_BLENDMODE_BLEND, {}},
        // A quarter turn is an axis-aligned quad: the renderer copies it as a rectangle, and so it is left.
        {"a quarter turn", {90, 160}, 90, {1, 1}, {0, 0, 1, 1}, "#FFFFFFFF", SDL_BLENDMODE_BLEND, {}},
    };
    // Every alpha, and bands like a glow's rays: wide clear and solid runs with soft edges between them.
    const struct {
        const char* what;
        uint32_t (*texel)(int, int, int, int);
    } pictures[] = {
        {"every alpha", everyAlpha},
        {"rays",
         [](int x, int y, int, int) -> uint32_t {
             const int band = (x + y / 3) % 16;
             const uint32_t a = band < 7 ? 0 : band < 9 ? 40 + 60 * (band - 7) : band < 15 ? 255 : 120;
             return a << 24 | ((x * 29 + y) & 255) << 16 | ((y * 13) & 255) << 8 | ((x ^ y) & 255);
         }},
    };
    for (const auto& pic : pictures) {
        SCOPED_TRACE(pic.what);
        SDL_Surface* pixels = picture(47, 33, pic.texel);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, pixels);
        bake::keepSource(ren, tex, pixels);
        Painter painter(ren);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SDL_SetTextureBlendMode(tex, c.mode);
            EXPECT_EQ(pixelsDifferingFromTheRenderers(
                          ren, surface, c.clip,
                          [&] {
                              painter.quad(tex, Affine2::trs(c.at, c.degrees, c.scale),
                                           {-23.5f, -16.5f, 47, 33}, Color::fromHex(c.tint), c.uv);
                          }),
                      0);
            // And it was drawn here, not handed back to the renderer (but for the quarter turn).
            const Affine2 m = Affine2::trs(c.at, c.degrees, c.scale);
            const Vec2 xy[4] = {m.apply({-23.5f, 16.5f}), m.apply({23.5f, 16.5f}), m.apply({23.5f, -16.5f}),
                                m.apply({-23.5f, -16.5f})};
            const Vec2 uv[4] = {{c.uv.x, c.uv.y},
                                {c.uv.x + c.uv.w, c.uv.y},
                                {c.uv.x + c.uv.w, c.uv.y + c.uv.h},
                                {c.uv.x, c.uv.y + c.uv.h}};
            EXPECT_EQ(bake::turnedQuad(ren, tex, xy, uv, Color::fromHex(c.tint)), c.degrees != 90);
        }
        bake::setTarget(ren, nullptr);
        bake::forget(tex);
        SDL_DestroyTexture(tex);
        SDL_FreeSurface(pixels);
    }
}

}  // namespace

namespace {

// A copy the bake cache has not baked (a size or colour that changes every frame) paints on the known
// target, byte for byte, what the renderer's own copy paints: scaled by the same steps, smoothly where the
// texture asks for it, tinted and blended with the same arithmetic.
TEST_F(DrawTest, AnUnbakedCopyOnTheKnownTargetPaintsWhatTheRenderersCopyPaints) {
    struct Case {
        const char* what;
        Rect rect;  // screen pixels, y down (the transform flips nothing)
        Rect uv;
        const char* tint;
        bool smooth;
        SDL_Rect clip;  // w 0: no clip
    };
    const Case cases[] = {
        {"enlarged and tinted", {13, 21, 91, 70}, {0, 0, 1, 1}, "#C080FFD0", false, {}},
        {"shrunk, untinted", {40, 60, 30, 17}, {0, 0, 1, 1}, "#FFFFFFFF", false, {}},
        {"faded only", {5, 200, 60, 41}, {0, 0, 1, 1}, "#FFFFFF80", false, {}},
        {"tinted at its own size", {100, 90, 47, 33}, {0, 0, 1, 1}, "#40FF9060", false, {}},
        {"a part at its own size", {20, 250, 24, 13}, {0.25f, 0.3f, 0.5f, 0.4f}, "#FFFFFFFF", false, {}},
        {"a part, enlarged", {60, 150, 70, 50}, {0.1f, 0.2f, 0.6f, 0.5f}, "#FFE0C0FF", false, {}},
        {"smoothly enlarged and tinted", {30, 40, 100, 77}, {0, 0, 1, 1}, "#80C0FFE0", true, {}},
        {"smoothly shrunk, untinted", {70, 120, 33, 20}, {0, 0, 1, 1}, "#FFFFFFFF", true, {}},
        {"tinted, off the right edge", {160, 10, 47, 33}, {0, 0, 1, 1}, "#A0A0FFFF", false, {}},
        {"enlarged off the bottom edge", {50, 300, 80, 60}, {0, 0, 1, 1}, "#FFFFFFFF", false, {}},
        {"tinted, cut by a clip", {10, 10, 47, 33}, {0, 0, 1, 1}, "#FF8080C0", false, {20, 15, 30, 40}},
        {"enlarged, cut by a clip", {10, 10, 90, 70}, {0, 0, 1, 1}, "#FF8080C0", false, {20, 15, 30, 40}},
        // A pulsing glow inside a masked list: smooth, faded, and cut on every side by the clip.
        {"smoothly enlarged and faded, cut by a clip", {10, 10, 90, 70}, {0, 0, 1, 1}, "#FFFFFF9A", true,
         {21, 17, 33, 41}},
        {"smoothly shrunk and tinted, cut on two sides", {40, 60, 29, 19}, {0, 0, 1, 1}, "#C0FF80E0", true,
         {47, 0, 180, 73}},
        {"a part, smoothly enlarged, cut by a clip", {60, 150, 71, 53}, {0.1f, 0.2f, 0.6f, 0.5f}, "#FFFFFFFF", true,
         {0, 163, 97, 31}},
        {"smoothly enlarged, cut by a clip and off the bottom edge", {50, 300, 80, 60}, {0, 0, 1, 1}, "#FFFFFFFF",
         true, {60, 250, 100, 100}},
    };
    SDL_Surface* pixels = picture(47, 33, everyAlpha);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(ren, pixels);
    bake::keepSource(ren, tex, pixels);
    Painter painter(ren);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_SetTextureScaleMode(tex, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        EXPECT_EQ(pixelsDifferingFromTheRenderers(ren, surface, c.clip, [&] {
                      // y up local units onto y down pixels: the rectangle's top-left lands at (x, y).
                      painter.quad(tex, Affine2{1, 0, 0, -1, 0, 2 * c.rect.y + c.rect.h}, c.rect,
                                   Color::fromHex(c.tint), c.uv);
                  }),
                  0);
        // Drawn here, not handed back to the renderer, but for a scaled copy that the edge cuts, or the clip
        // a nearest one.
        const SDL_Rect src{roundToInt(c.uv.x * 47), roundToInt(c.uv.y * 33),
                           roundToInt((c.uv.x + c.uv.w) * 47) - roundToInt(c.uv.x * 47),
                           roundToInt((c.uv.y + c.uv.h) * 33) - roundToInt(c.uv.y * 33)};
        const SDL_Rect dst{roundToInt(c.rect.x), roundToInt(c.rect.y), roundToInt(c.rect.w), roundToInt(c.rect.h)};
        const bool scaled = std::abs(dst.w - src.w) > 1 || std::abs(dst.h - src.h) > 1;
        const bool offEdge = dst.x + dst.w > surface->w || dst.y + dst.h > surface->h;
        const bool cut = offEdge || (c.clip.w > 0 && !c.smooth);
        SDL_RenderSetClipRect(ren, c.clip.w > 0 ? &c.clip : nullptr);
        EXPECT_EQ(bake::modulatedCopy(ren, tex, src, dst, Color::fromHex(c.tint)), !(scaled && cut));
        SDL_RenderSetClipRect(ren, nullptr);
    }
    EXPECT_EQ(bake::count(), 0u);  // nothing was baked: every copy above went the unbaked way
    bake::setTarget(ren, nullptr);
    bake::forget(tex);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(pixels);
}

}  // namespace

namespace {

// Fills held while a frame is drawn paint the same bytes as filling at once, whatever comes over them: the
// clear under a background, a background under a panel, and a dim under an opaque panel (where it is never
// blended), a fill, a turned and a tinted copy drawn here, a copy the renderer draws itself, a second dim.
// The first frame holds only its dims; each after it, following a frame with a dim, its opaque fills too.
TEST_F(DrawTest, HeldFillsPaintWhatFillingAtOncePaints) {
    SDL_Surface* panelPixels = picture(170, 150, [](int x, int y, int w, int h) -> uint32_t {
        const int e = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        if (std::min(x, w - 1 - x) + std::min(y, h - 1 - y) < 12) return 0;
        return (e < 5 ? 0x60000000u : 0xFF000000u) | 0x3080C0u;
    });
    SDL_Surface* glowPixels = picture(47, 33, everyAlpha);
    SDL_Texture* panel = SDL_CreateTextureFromSurface(ren, panelPixels);
    SDL_Texture* glow = SDL_CreateTextureFromSurface(ren, glowPixels);
    SDL_Texture* unkept = SDL_CreateTextureFromSurface(ren, glowPixels);  // the renderer draws this one itself
    for (SDL_Texture* t : {panel, glow, unkept})
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    bake::keepSource(ren, panel, panelPixels);
    bake::keepSource(ren, glow, glowPixels);
    const Affine2 screen{1, 0, 0, -1, 0, 320};  // y up onto y down pixels
    Painter painter(ren);
    const SDL_Rect clips[] = {{0, 0, 0, 0}, {7, 23, 151, 260}, {0, 0, 0, 0}};
    for (const SDL_Rect& clip : clips) {
        SCOPED_TRACE(clip.w ? "inside a clip" : "no clip");
        EXPECT_EQ(pixelsDifferingFromTheRenderers(ren, surface, clip, [&] {
                      bake::holdFills(ren, true);
                      painter.fill(screen, {0, 0, 180, 320}, Color::fromHex("#000000FF"));  // the frame's clear
                      painter.fill(screen, {0, 40, 180, 240}, Color::fromHex("#1F2427FF"));
                      bake::copy(ren, panel, SDL_Rect{-60, 100, 170, 150});
                      painter.fill(screen, {0, 0, 180, 320}, Color::fromHex("#0B0F12B8"));
                      bake::copy(ren, panel, SDL_Rect{5, 60, 170, 150});
                      painter.fill(screen, {100, 20, 70, 50}, Color::fromHex("#80C040FF"));
                      painter.quad(glow, Affine2::trs({20, 250}, 31, {1.2f, 1.2f}), {-23.5f, -16.5f, 47, 33},
                                   Color::fromHex("#FFE0C0D0"));
                      painter.quad(glow, screen, {120, 230, 47, 33}, Color::fromHex("#C080FF90"));
                      painter.quad(unkept, screen, {60, 5, 47, 33}, Color::white());
                      painter.fill(screen, {30, 40, 100, 200}, Color::fromHex("#FFFFFF40"));
                      bake::copy(ren, panel, SDL_Rect{-20, 150, 170, 150});
                      bake::holdFills(ren, false);
                  }),
                  0);
    }
    bake::setTarget(ren, nullptr);
    bake::forget(panel);
    bake::forget(glow);
    for (SDL_Texture* t : {panel, glow, unkept})
        SDL_DestroyTexture(t);
    SDL_FreeSurface(panelPixels);
    SDL_FreeSurface(glowPixels);
}

}  // namespace
