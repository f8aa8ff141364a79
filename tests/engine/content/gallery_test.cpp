#include "engine/gallery/gallery.hpp"

#include <gtest/gtest.h>

#include "game/game_services.hpp"
#include "game_fixture.hpp"

#include <set>
#include <string>
#include <vector>

#include "data/localization_source.hpp"
#include "engine/anim/animator.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/gallery/gallery_components.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/list_view.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui.hpp"
#include "foundation/components.hpp"

namespace engine {
namespace {

using namespace ui;

// The gallery scene from its data file, with no renderer.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = GameFixture::ResetEngine();
        Engine::get().screen().resize(720, 1280);
        registerEngineComponents();
        registerGalleryComponents();
        registerFoundationComponents();  // the captions are localized texts
        InstallLocalizeTextSource();
        CreateGame();  // the captions' texts come from its tables
        ui::install();
        setLogSink([this](LogLevel l, std::string_view m) {
            if (l == LogLevel::Error) errors += std::string(m) + "\n";
        });
        scene = content::Library::shared().loadScene("gallery");
        ASSERT_NE(scene, nullptr) << errors;
        frame();
    }
    void TearDown() override {
        setLogSink(nullptr);
        ResetGame();
    }
    void frame() {
        clock->advance(1.0 / 70);
        Engine::get().runFrame();
    }
    void tap(Vec2 layout) {
        auto& in = Engine::get().input();
        in.pushPointer({PointerEvent::Kind::Down, 0, layout});
        in.pushPointer({PointerEvent::Kind::Up, 0, layout});
        frame();
    }
    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        for (size_t i = 0; i < scene->rootCount(); ++i)
            scene->root(i)->getComponentsInChildren<T>(out, true);
        return out;
    }
    GameObject* find(const char* path) {
        std::string p = path;
        size_t slash = p.find('/');
        for (size_t i = 0; i < scene->rootCount(); ++i)
            if (scene->root(i)->name() == p.substr(0, slash))
                return slash == std::string::npos ? scene->root(i)
                                                  : scene->root(i)->find(p.substr(slash + 1));
        return nullptr;
    }

    ManualClock* clock = nullptr;
    Scene* scene = nullptr;
    std::string errors;
};

TEST_F(GalleryTest, SceneHoldsEveryWidgetKindWithItsReferences) {
    EXPECT_EQ(errors, "");
    struct Kind {
        const char* name;
        size_t count;
    };
    const Kind kinds[] = {
        {"Camera", all<Camera>().size()},
        {"SpriteRenderer", all<SpriteRenderer>().size()},
        {"TextRenderer", all<TextRenderer>().size()},
        {"LineRenderer", all<LineRenderer>().size()},
        {"ParticleSystem", all<ParticleSystem>().size()},
        {"Canvas", all<Canvas>().size()},
        {"GraphicRaycaster", all<GraphicRaycaster>().size()},
        {"CanvasGroup", all<CanvasGroup>().size()},
        {"RectMask", all<RectMask>().size()},
        {"Image", all<Image>().size()},
        {"Text", all<Text>().size()},
        {"Button", all<Button>().size()},
        {"Toggle", all<Toggle>().size()},
        {"ToggleGroup", all<ToggleGroup>().size()},
        {"Slider", all<Slider>().size()},
        {"GridLayout", all<GridLayout>().size()},
        {"ScrollView", all<ScrollView>().size()},
        {"ListView", all<ListView>().size()},
    };
    for (auto& k : kinds)
        EXPECT_GT(k.count, 0u) << k.name;

    // Sliced images and every fill method.
    std::set<int> fills;
    bool sliced = false;
    for (Image* img : all<Image>()) {
        sliced = sliced || img->type == ImageType::Sliced;
        if (img->type == ImageType::Filled) fills.insert(static_cast<int>(img->fillMethod));
    }
    EXPECT_TRUE(sliced);
    EXPECT_EQ(fills.size(), 3u);

    // References set from paths in the file.
    for (Selectable* s : all<Selectable>())
        EXPECT_TRUE(s->targetGraphic) << s->gameObject()->name();
    for (Toggle* t : all<Toggle>())
        EXPECT_TRUE(t->graphic && t->group) << t->gameObject()->name();
    Slider* slider = all<Slider>().front();
    EXPECT_TRUE(slider->fillRect && slider->handleRect);
    EXPECT_FLOAT_EQ(slider->value(), 0.62f);
    EXPECT_TRUE(all<ScrollView>().front()->content);
    ToggleGroup* group = all<ToggleGroup>().front();
    ASSERT_NE(group->firstActiveToggle(), nullptr);
    EXPECT_EQ(group->firstActiveToggle()->gameObject()->name(), "NormalToggle");
    for (auto* f : all<gallery::FillLabel>())
        EXPECT_TRUE(f->image && f->text);
    auto* opener = all<gallery::PopupOpener>().front();
    EXPECT_TRUE(opener->button && opener->parent);

    // Fourteen language rows from the row template, each in its own language and style once the
    // fonts have loaded.
    for (int i = 0; i < 3; ++i)
        frame();
    GameObject* grid = find("Canvas/Layout/Languages/Grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 14u);
    std::set<std::string> codes, texts, materials;
    for (size_t i = 0; i < grid->childCount(); ++i) {
        GameObject* row = grid->child(i);
        codes.insert(row->find("Code")->getComponent<Text>()->text);
        Text* label = row->find("Label")->getComponent<Text>();
        EXPECT_FALSE(label->text.empty()) << row->name();
        texts.insert(label->text);
        materials.insert(label->material);
    }
    EXPECT_EQ(codes.size(), 14u);
    EXPECT_EQ(texts.size(), 14u);
    EXPECT_GE(materials.size(), 5u);

    // The list shows its cells from the cell template, scrolled to stage 42.
    auto* list = all<ListView>().front();
    ASSERT_FALSE(list->visibleCells().empty());
    auto first = list->visibleCells().begin();
    EXPECT_EQ(first->first, 41);
    EXPECT_EQ(first->second->getComponentInChildren<Text>(true)->text, "Stage 42");
    EXPECT_EQ(find("Canvas/Layout/Images/HBarBack/Label")->getComponent<Text>()->text, "72%");
}

TEST_F(GalleryTest, PlayOpensThePopupAndCloseFadesItOut) {
    EXPECT_EQ(find("Canvas/Layout/Popup"), nullptr);  // made on the first click
    tap({148, 192});                                  // Play
    GameObject* popup = find("Canvas/Layout/Popup");
    ASSERT_NE(popup, nullptr) << errors;
    auto* anim = popup->getComponent<Animator>();
    auto* group = popup->getComponent<CanvasGroup>();
    GameObject* window = popup->find("Window");
    ASSERT_TRUE(anim && group && window);

    // The largest scale is kept over the 30 frames because the overshoot falls between them; by
    // the last frame the window is back at 1.
    float maxScale = 0;
    for (int i = 0; i < 30; ++i) {
        frame();
        maxScale = std::max(maxScale, window->transform().localScale().x);
    }
    EXPECT_TRUE(anim->currentState().is("Base Layer.Open"));
    EXPECT_GT(maxScale, 1.02f);  // a slight overshoot
    EXPECT_LT(maxScale, 1.15f);
    EXPECT_NEAR(window->transform().localScale().x, 1, 1e-4f);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    // The dim takes taps meant for the gallery behind it.
    Toggle* easy = find("Canvas/Layout/Controls/EasyToggle")->getComponent<Toggle>();
    // The same spot is tapped again after the popup has closed, and there it does switch the
    // toggle. That second tap shows this one was blocked and did not simply miss.
    tap({100, 285});
    EXPECT_FALSE(easy->isOn());

    tap({360, 808});  // Close
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Close"));
    // With the frame inside tap(), four frames have run since the click. Alpha strictly between
    // the limits shows a fade in progress, not a jump to either end.
    frame();
    frame();
    frame();
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Close"));
    EXPECT_GT(group->alpha, 0.05f);
    EXPECT_LT(group->alpha, 0.99f);
    int frames = 0;
    // The cap of 100 ends the loop if the popup fails to switch itself off; the checks after it
    // then fail instead of the test hanging.
    while (popup->activeSelf() && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_FALSE(popup->activeSelf());
    // If the animator were still in Close here, reopening could resume the old fade.
    EXPECT_FALSE(anim->currentOrNextStateIs("Base Layer.Close"));
    EXPECT_LT(frames, 40);

    // The gallery takes taps again, and Play reopens the same window from its start.
    tap({100, 285});
    EXPECT_TRUE(easy->isOn());
    tap({148, 192});
    EXPECT_TRUE(popup->activeSelf());
    // Comparing pointers shows that the hidden popup was reused and no second one was made.
    EXPECT_EQ(find("Canvas/Layout/Popup"), popup);
    frame();
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Open"));
    EXPECT_EQ(errors, "");
}

// The animator reaches the UI's graphics and groups through its colour and alpha interfaces.
TEST_F(GalleryTest, AnimatorDrivesUiColourAndAlpha) {
    // The curves have a single key at time 0, so the expected values do not depend on how far the
    // clip has played. Paths are relative to the object with the animator, and the empty path is
    // that object itself.
    nlohmann::json j = R"({
      "parameters": [],
      "clips": {"c": {"length": 1, "curves": [
        {"path": "Img", "property": "color.g", "keys": [{"t": 0, "v": 0.25}]},
        {"path": "Img", "property": "sprite", "keys": [{"t": 0, "v": "ui/star", "interp": "constant"}]},
        {"path": "Txt", "property": "alpha", "keys": [{"t": 0, "v": 0.5}]},
        {"path": "", "property": "alpha", "keys": [{"t": 0, "v": 0.75}]}]}},
      "layers": [{"name": "Base Layer", "default": "A", "states": [{"name": "A", "clip": "c"}]}]
    })"_json;
    std::string error;
    auto parsed = AnimatorController::parse(j, "ui", AnimatorControllers::loadClip, &error);
    ASSERT_TRUE(parsed) << error;
    // The child names must match the clip's paths "Img" and "Txt", since that is how the curves
    // find their targets.
    RectTransform* root = createUi("Root", nullptr);
    auto* group = root->gameObject()->addComponent<CanvasGroup>();
    auto* img = createUi("Img", root->gameObject())->gameObject()->addComponent<Image>();
    auto* txt = createUi("Txt", root->gameObject())->gameObject()->addComponent<Text>();
    auto* anim = root->gameObject()->addComponent<Animator>();
    anim->setController(std::make_shared<const AnimatorController>(std::move(*parsed)));
    // One frame is needed for the animator to write its values into the components.
    frame();
    EXPECT_FLOAT_EQ(img->color.g, 0.25f);
    // The clip animates green alone, so red must keep the image's starting value.
    EXPECT_FLOAT_EQ(img->color.r, 1);
    EXPECT_EQ(img->sprite, "ui/star");
    EXPECT_FLOAT_EQ(txt->color.a, 0.5f);  // no group on it: alpha writes its colour
    // The root has a CanvasGroup, so the same "alpha" property lands on the group here.
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
}

}  // namespace
}  // namespace engine
