// The headless dump's buttons and texts: what a scripted run reads to find a button and tap it.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/ui_dump.hpp"
#include "ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// Sits on the same object as a Text and gives the dump its key.
struct KeyedLabel : Component, TextKeySource {
    std::string key;
    std::string textKey() const override { return key; }
};

class UiDumpTest : public UiTest {
protected:
    Button* button(GameObject* parent, const char* name, Vec2 centre) {
        Image* img = box(parent, name, centre, {120, 60});
        auto* b = img->gameObject()->addComponent<Button>();
        // The button's own image serves as its target graphic.
        b->targetGraphic = img;
        return b;
    }
    Text* label(GameObject* parent, const char* name, const char* text) {
        auto* t = createUi(name, parent)->gameObject()->addComponent<Text>();
        t->text = text;
        return t;
    }
};

// Of the four buttons two are left out: the inactive one and the one whose group has alpha 0. A
// button that is merely not interactable stays in the list with its flag cleared. Of the three
// texts the empty one is dropped.
TEST_F(UiDumpTest, ListsShownButtonsAtTheirTapPointAndTextsWithTheirKeys) {
    Canvas* c = makeCanvas();
    GameObject* root = c->gameObject();
    Button* pause = button(root, "PauseBtn", {650, 80});
    label(pause->gameObject(), "Label", "II");
    button(root, "Hidden", {100, 100})->gameObject()->setActive(false);
    Button* locked = button(root, "UndoTurnBtn", {200, 1200});
    locked->gameObject()->addComponent<CanvasGroup>()->interactable = false;
    button(root, "Faded", {300, 300})->gameObject()->addComponent<CanvasGroup>()->alpha = 0;
    Text* stage = label(root, "StageText", "STAGE 1");
    stage->gameObject()->addComponent<KeyedLabel>()->key = "Game_Stage";
    label(root, "Empty", "");
    // Drawn over the undo button's centre: listed, but a tap there would not reach it.
    box(root, "Cover", {200, 1200}, {40, 40});
    frame();

    const auto buttons = dumpButtons();
    // Asserted rather than expected, because the lines below index into the list; a failure prints
    // the whole dump.
    ASSERT_EQ(buttons.size(), 2u) << buttons.dump();
    EXPECT_EQ(buttons[0]["name"], "PauseBtn");
    EXPECT_EQ(buttons[0]["path"], "Canvas/PauseBtn");
    EXPECT_EQ(buttons[0]["interactable"], true);
    EXPECT_EQ(buttons[0]["reachable"], true);
    // Centres come back in the same layout pixels that box() was given.
    EXPECT_NEAR(buttons[0]["center"][0].get<float>(), 650, 0.01);
    EXPECT_NEAR(buttons[0]["center"][1].get<float>(), 80, 0.01);
    EXPECT_EQ(buttons[1]["name"], "UndoTurnBtn");
    EXPECT_EQ(buttons[1]["interactable"], false);
    EXPECT_EQ(buttons[1]["reachable"], false);

    const auto texts = dumpTexts();
    ASSERT_EQ(texts.size(), 2u) << texts.dump();
    EXPECT_EQ(texts[0]["path"], "Canvas/PauseBtn/Label");
    // A text without a key source reports null, so readers can tell it from a keyed one.
    EXPECT_TRUE(texts[0]["key"].is_null());
    EXPECT_EQ(texts[1]["text"], "STAGE 1");
    EXPECT_EQ(texts[1]["key"], "Game_Stage");

    // The centre is the tap point of scripted input.
    int clicks = 0;
    pause->onClick.add([&] { ++clicks; });
    // Feeds the dumped numbers straight back as a tap, with no conversion, as a scripted run
    // would.
    tap({buttons[0]["center"][0].get<float>(), buttons[0]["center"][1].get<float>()});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
