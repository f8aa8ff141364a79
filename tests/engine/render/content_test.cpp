/*
 * Checks the parts of drawing that need no screen: resizing SVG text, reading sprite sizes and
 * borders, wrapping text, picking fonts and materials, and counting particles over simulated time.
 * Tests that touch engine objects or the sprite folder use a fixture that resets the engine around
 * them. The log sink is swapped in two tests to count or silence messages, and put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprites.hpp"
#include "engine/render/text_block.hpp"

using namespace engine;

namespace {

// Runs each test on a fresh engine with a manual clock and no renderer set up. The sprite root is
// shared by the whole process, so TearDown points it back at the real assets after a test has
// moved it.
class NoRenderer : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(std::make_unique<ManualClock>()); }
    void TearDown() override {
        Engine::reset();
        Sprites::setRoot(std::string(BV_ASSET_DIR) + "/sprites");
    }
};

TEST(SvgResize, SetsTheDrawnSizeAndKeepsTheCoordinateSystem) {
    struct Case {
        const char* svg;
        const char* mustContain[3];
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32" viewBox="0 0 64 32"><rect/></svg>)",
         {"width=\"128\"", "height=\"40\"", "viewBox=\"0 0 64 32\""}},
        // No viewBox: one is made from the old size so the art scales instead of being cropped.
        {R"(<?xml version="1.0"?><svg width='10' height='20'><circle/></svg>)",
         {"width='128'", "height='40'", "viewBox=\"0 0 10 20\""}},
    };
    for (const Case& c : cases) {
        // The two cases differ in quote style and in having a viewBox, and the output must keep
        // the quotes it found.
        std::string out = Sprites::resizedSvg(c.svg, 128, 40);
        for (const char* m : c.mustContain)
            EXPECT_NE(out.find(m), std::string::npos) << out;
    }
    // Text without an svg element gives an empty string.
    EXPECT_EQ(Sprites::resizedSvg("<html/>", 10, 10), "");
}

TEST(SpriteBuckets, NearbySizesShareOneRaster) {
    // Rounding up to a shared step means one raster serves both sizes, and since it is at least 62
    // wide for 61.2, it is never stretched there.
    EXPECT_EQ(Sprites::bucket(61.2f), Sprites::bucket(63.9f));
    EXPECT_GE(Sprites::bucket(61.2f), 62);
    // The result stays between 1 and 4096, so a tiny size still has a pixel and a huge one cannot
    // ask for a giant raster.
    EXPECT_EQ(Sprites::bucket(0.2f), 1);
    EXPECT_EQ(Sprites::bucket(1e9f), 4096);
}

TEST_F(NoRenderer, SpriteInfoReadsBorderAndPpuAndRejectsBadNames) {
    auto dir = std::filesystem::temp_directory_path() / "bv_sprite_test";
    std::filesystem::create_directories(dir);
    // The border numbers run left, bottom, right, top, so 8 is the left and 14 the top.
    std::ofstream(dir / "tile.svg")
        << R"(<svg width="64" height="48" data-border="8 10 12 14" data-ppu="64"></svg>)";
    std::ofstream(dir / "broken.svg") << "not svg";
    // Borders that cannot fit: left and right ask for 30 of a width of 20, the bottom is negative,
    // and the top wants 40 of a height of 10.
    std::ofstream(dir / "wide.svg") << R"(<svg width="20" height="10" data-border="15 -3 15 40"></svg>)";
    Sprites::setRoot(dir.string());
    const SpriteInfo* i = Sprites::info("tile");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->size, Vec2(64, 48));
    EXPECT_EQ(i->borderLeft, 8);
    EXPECT_EQ(i->borderTop, 14);
    EXPECT_EQ(i->pixelsPerUnit, 64);
    const SpriteInfo* w = Sprites::info("wide");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->borderLeft + w->borderRight, 20);  // clamped to the art
    EXPECT_EQ(w->borderBottom, 0);
    EXPECT_EQ(w->borderTop, 10);
    int errors = 0;
    // The comparison adds 1 for an error and 0 for other levels. The sink refers to a local
    // variable, so it has to be removed before the test ends.
    setLogSink([&](LogLevel l, std::string_view) { errors += l == LogLevel::Error; });
    EXPECT_EQ(Sprites::info("broken"), nullptr);
    // This path leads to a tile.svg that exists, so a null result shows the name itself is
    // refused.
    EXPECT_EQ(Sprites::info("../bv_sprite_test/tile"), nullptr);
    EXPECT_EQ(Sprites::info("missing"), nullptr);
    EXPECT_EQ(Sprites::info("missing"), nullptr);  // logged once
    setLogSink(nullptr);
    // Four failed lookups give three errors, because the second request for the missing sprite is
    // silent.
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(Sprites::texture("tile", 64, 48), nullptr);  // no renderer: nothing to draw with
    // Another folder's sprite of the same name is read from that folder.
    auto other = dir / "other";
    std::filesystem::create_directories(other);
    std::ofstream(other / "tile.svg") << R"(<svg width="32" height="16"></svg>)";
    // The new file alone changes nothing; the lookup follows the root, which still names the first
    // folder.
    EXPECT_EQ(Sprites::info("tile")->size, Vec2(64, 48));
    Sprites::setRoot(other.string());
    ASSERT_NE(Sprites::info("tile"), nullptr);
    EXPECT_EQ(Sprites::info("tile")->size, Vec2(32, 16));
    std::filesystem::remove_all(dir);
}

TEST_F(NoRenderer, TextWrapsPreferredHeightAndVisibleCharacters) {
    if (!Fonts::available()) GTEST_SKIP() << "Noto fonts not installed";
    TextBlock b;
    TextParams p;
    p.text = "Clear every brick to win the stage";
    p.size = 32;
    // A width this large keeps the sentence on one line, which gives the height of a single line
    // to compare with.
    b.layout(p, 10000, 1);
    EXPECT_EQ(b.lineCount(), 1);
    float one = b.preferredHeight();
    b.layout(p, 200, 1);
    EXPECT_GE(b.lineCount(), 3);
    // The height grows in whole lines: four lines are four times the height measured above.
    EXPECT_NEAR(b.preferredHeight(), one * b.lineCount(), 0.01f);
    // Half a unit is allowed over the wrap width.
    EXPECT_LE(b.preferredWidth(), 200.5f);
    // Japanese has no spaces: it breaks between characters.
    p.text = "ステージをクリアしてボーナスを獲得";
    b.layout(p, 150, 1);
    EXPECT_GE(b.lineCount(), 3);
    // A layout computed at twice the pixel scale reports the same sizes in layout units.
    p.text = "Stage 12";
    b.layout(p, 0, 1);
    float w1 = b.preferredWidth();
    b.layout(p, 0, 2);
    // The two scales have to agree within 8 percent, not exactly.
    EXPECT_NEAR(b.preferredWidth(), w1, w1 * 0.08f);

    // Counts characters, not bytes: these four take 9 bytes in UTF-8.
    EXPECT_EQ(TextBlock::countCharacters("añ한ก"), 4);
    EXPECT_EQ(TextBlock::firstCharacters("añ한", 2), "añ");
    // A Thai mark stays with its letter.
    EXPECT_EQ(TextBlock::firstCharacters("กี่", 1), "กี่");
}

// The face depends on both the asset's name and the script of the text. The asset decides while
// its face suits the text, otherwise the script does: Korean text in a Titillium asset gets a CJK
// face, and plain digits in a CJK asset get NotoSans-Bold.
TEST(FontChoice, ScriptPicksTheFace) {
    struct Case {
        const char* asset;
        const char* text;
        // Only part of the path is compared, so the folder the fonts are installed in does not
        // matter.
        const char* pathPart;
        // One CJK font file holds several faces, told apart by this index: 0 for the Japanese
        // asset, 1 for Korean text, 2 and 3 for the sc and tc assets.
        int index;
    };
    const Case cases[] = {
        {"Fonts & Materials/NotoSans-Medium", "Уровень", "NotoSans-Bold", 0},
        {"Body", "Stage", "NotoSans-Regular", 0},
        {"Fonts & Materials/LeelawUI", "ผ่านด่าน", "Thai", 0},
        {"Fonts & Materials/NotoSans-Medium", "ผ่านด่าน", "Thai", 0},  // wrong font for the text: fall back
        {"Fonts & Materials/NotoSansCJKjp-Medium", "ステージ", "CJK", 0},
        {"Fonts & Materials/GodoB", "스테이지", "NanumSquareRound", 0},
        {"Fonts & Materials/Titillium-Bold", "Stage 1", "LeagueSpartan-Bold", 0},
        {"Fonts & Materials/Titillium-Bold", "스테이지", "CJK", 1},  // another script: its own face
        {"Fonts & Materials/NotoSansCJKsc-Medium", "关卡", "CJK", 2},
        {"Fonts & Materials/NotoSansCJKtc-Medium", "關卡", "CJK", 3},
        {"Fonts & Materials/NotoSansCJKsc-Medium", "150", "NotoSans-Bold", 0},
    };
    for (const Case& c : cases) {
        FontFace f = Fonts::face(c.asset, c.text);
        EXPECT_NE(f.path.find(c.pathPart), std::string::npos) << c.asset << " " << c.text << " -> " << f.path;
        EXPECT_EQ(f.index, c.index) << c.asset << " " << c.text;
    }
}

TEST(TextMaterials, NamedWithOrWithoutTheFontPath) {
    EXPECT_GT(TextMaterials::get("Fonts & Materials/NotoSans-Medium Shadow2").outlineWidth, 0);
    // Whatever stands before the material's name makes no difference to the result.
    EXPECT_EQ(TextMaterials::get("Shadow2").outlineWidth, TextMaterials::get("X/Y Shadow2").outlineWidth);
    EXPECT_EQ(TextMaterials::get("").outlineWidth, 0);
    // An empty sink keeps messages about the unknown name out of the test output.
    setLogSink([](LogLevel, std::string_view) {});
    EXPECT_EQ(TextMaterials::get("Nope").outlineWidth, 0);
    setLogSink(nullptr);
}

TEST_F(NoRenderer, ParticlesBurstAfterTheDelayAndDieOut) {
    GameObject* root = GameObject::create("fx");
    auto* ps = root->addComponent<ParticleSystem>();
    // Times below count from after this delay. The steps reach 0.4 and 0.6 in all, so the second
    // is 0.1 into the effect and has only the burst at 0. The third ends at 0.55, past the burst
    // at 0.5 and past the 0.3 life of the first ten.
    ps->startDelay = 0.5f;
    ps->duration = 1;
    ps->burstTimes = {0, 0.5f};
    ps->burstCounts = {10, 5};
    ps->lifetimeMin = ps->lifetimeMax = 0.3f;
    auto* child = GameObject::create("trail", root)->addComponent<ParticleSystem>();
    child->stop();
    ps->play();
    ps->simulate(0.4f);
    EXPECT_EQ(ps->particleCount(), 0u);  // still in the delay
    ps->simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 10u);
    ps->simulate(0.45f);  // second burst; the first ones have died
    EXPECT_EQ(ps->particleCount(), 5u);
    // Now 1.55 into the effect, beyond both its duration of 1 and the life of the last burst.
    ps->simulate(1.0f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());
    child->emit(3);
    // The root has just been found dead, so only the child can make this true; passing false
    // leaves children out.
    EXPECT_TRUE(ps->isAlive(true));
    EXPECT_FALSE(ps->isAlive(false));
}

TEST_F(NoRenderer, RateEmissionStopsWithTheSwitchAndRespectsTheCap) {
    auto* ps = GameObject::create("fx")->addComponent<ParticleSystem>();
    ps->looping = true;
    ps->rateOverTime = 100;
    // The whole test simulates 6 units of time, less than this life, so no particle dies and the
    // counts show emission alone.
    ps->lifetimeMin = ps->lifetimeMax = 10;
    ps->maxParticles = 150;
    ps->simulate(0.5f);
    // A rate of 100 over 0.5 gives 50, with one either way for rounding.
    EXPECT_NEAR(static_cast<int>(ps->particleCount()), 50, 1);
    // Switching emission off stops new particles but leaves the living ones.
    ps->emissionEnabled = false;
    ps->simulate(0.5f);
    EXPECT_NEAR(static_cast<int>(ps->particleCount()), 50, 1);
    ps->emissionEnabled = true;
    // At this rate 500 more would come, so the cap of 150 is what ends the growth.
    ps->simulate(5);
    EXPECT_EQ(ps->particleCount(), 150u);
    // A cap from a data file cannot make it allocate without bound.
    ps->maxParticles = 2000000000;
    // The request and maxParticles are both far above the fixed limit, which must win.
    ps->emit(1000000);
    EXPECT_EQ(ps->particleCount(), static_cast<size_t>(ParticleSystem::kParticleLimit));
}

}  // namespace
