/*
 * Drives the UI with pointer events and checks which objects react. Tests build canvases and boxes
 * through the fixture, push presses, moves and releases or call tap, and then look at the effects:
 * Probe entries in a shared log, Dragger counts, callback results or widget state. Events pushed
 * by hand need a frame before their effects are checked. The log keeps growing, so tests clear it
 * between stages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

// Records what reached it.
struct Probe : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    // Must be set before an event arrives, as the handlers use it unchecked; EventTest::probe does
    // this.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void onPointerDown(PointerEventData&) override { log->push_back(name + ":down"); }
    void onPointerUp(PointerEventData&) override { log->push_back(name + ":up"); }
    void onPointerClick(PointerEventData&) override { log->push_back(name + ":click"); }
};

// Handles drags only, so presses and clicks are left to other objects.
struct Dragger : Component, IDragHandler {
    int drags = 0;
    void onDrag(PointerEventData&) override { ++drags; }
};

class EventTest : public UiTest {
protected:
    // Probes made here write to one log, so the order of events across objects can be compared
    // too.
    Probe* probe(GameObject* o, const std::string& name) {
        auto* p = o->addComponent<Probe>();
        p->log = &log;
        p->name = name;
        return p;
    }
    std::vector<std::string> log;
};

// The off count should run 1, 2, 1, 0, 0, 1 over the steps. The last step is the telling one: had
// the extra on taken the count to -1, a single off would only bring it back to 0 and the tap would
// still hit.
TEST_F(EventTest, NestedRaycasterSwitchingNeedsAsManyOnsAsOffs) {
    Canvas* c = makeCanvas();
    probe(box(c->gameObject(), "b", {100, 100}, {80, 80})->gameObject(), "b");
    auto* rc = c->gameObject()->getComponent<GraphicRaycaster>();
    struct Step {
        int offs, ons;
        bool hits;
    };
    // Cumulative switching: off, off, on -> still off; on -> on; an extra on does not bank credit.
    const Step steps[] = {{1, 0, false}, {1, 0, false}, {0, 1, false},
                          {0, 1, true},  {0, 1, true},  {1, 0, false}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.offs; ++i)
            rc->switchOff();
        for (int i = 0; i < s.ons; ++i)
            rc->switchOn();
        // Drop the entries of the previous step, so that hits is judged by this step's tap alone.
        log.clear();
        tap({100, 100});
        EXPECT_EQ(!log.empty(), s.hits) << "off count " << rc->offCount();
    }
}

TEST_F(EventTest, DownUpClickGoToTheNearestHandlerAndClickNeedsReleaseOverIt) {
    Canvas* c = makeCanvas();
    Image* parent = box(c->gameObject(), "panel", {200, 200}, {200, 200});
    probe(parent->gameObject(), "panel");
    // A child graphic without handlers: events bubble to the panel.
    Image* child = box(parent->gameObject(), "icon", {100, 100}, {50, 50});
    // Centre anchors with a zero offset put the icon over the panel's centre, so the tap at (200,
    // 200) lands on the icon first.
    child->rectTransform()->anchorMin = child->rectTransform()->anchorMax = {0.5f, 0.5f};
    child->rectTransform()->anchoredPosition = {0, 0};
    tap({200, 200});
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:up", "panel:click"}));
    // Selection goes to the object that handled the press, not to the icon under the pointer.
    EXPECT_EQ(EventSystem::currentSelected(), parent->gameObject());

    log.clear();
    auto& in = Engine::get().input();
    in.pushPointer({PointerEvent::Kind::Down, 0, {200, 200}});
    in.pushPointer({PointerEvent::Kind::Up, 0, {500, 900}});  // released elsewhere: no click
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:up"}));

    // A second press of the same pointer without a release ends the first one (without a click).
    log.clear();
    in.pushPointer({PointerEvent::Kind::Down, 0, {200, 200}});
    // The panel covers 100 to 300 on both axes, so this second press lands outside it and adds no
    // panel:down of its own.
    in.pushPointer({PointerEvent::Kind::Down, 0, {500, 900}});
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"panel:down", "panel:up"}));

    log.clear();
    // A press on empty space also clears the selection left by the earlier taps.
    tap({10, 10});  // nothing there
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(EventSystem::currentSelected(), nullptr);
}

TEST_F(EventTest, TopCanvasAndLaterSiblingsWinAndGroupsCanLetPointersThrough) {
    Canvas* low = makeCanvas("low", 0);
    Canvas* high = makeCanvas("high", 5);
    // Both boxes cover the same spot, so only the canvas order (0 against 5) decides who gets the
    // tap. The first log entry is enough to name the receiver.
    probe(box(low->gameObject(), "under", {300, 300}, {100, 100})->gameObject(), "under");
    Image* over = box(high->gameObject(), "over", {300, 300}, {100, 100});
    probe(over->gameObject(), "over");
    tap({300, 300});
    EXPECT_EQ(log.front(), "over:down");

    log.clear();
    auto* group = over->gameObject()->addComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    tap({300, 300});
    EXPECT_EQ(log.front(), "under:down");

    log.clear();
    over->raycastTarget = true;
    // Blocking is restored first, so that only the inactive object can explain the tap reaching
    // the lower box.
    group->blocksRaycasts = true;
    over->gameObject()->setActive(false);
    tap({300, 300});
    EXPECT_EQ(log.front(), "under:down");
}

TEST_F(EventTest, ButtonClicksUnlessNotInteractableOrDragged) {
    Canvas* c = makeCanvas();
    Image* scrollArea = box(c->gameObject(), "area", {360, 640}, {600, 600});
    // The button's parent takes the drags, since the button itself is not expected to consume
    // them.
    auto* drag = scrollArea->gameObject()->addComponent<Dragger>();
    Image* img = box(scrollArea->gameObject(), "button", {300, 300}, {120, 60});
    auto* b = img->gameObject()->addComponent<Button>();
    int clicks = 0;
    std::vector<std::string> sounds;
    b->onClick.add([&] { ++clicks; });
    Button::clickSoundHook() = [&](const std::string& s) { sounds.push_back(s); };
    // Canvas bounds have y up while pointer events use layout pixels with y down, hence the
    // conversion.
    Vec2 at = canvasToLayout(img->rectTransform()->canvasBounds().center());
    tap(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"ButtonClick"});

    // A press that moves past the drag threshold becomes a drag of the parent: no click.
    auto& in = Engine::get().input();
    in.pushPointer({PointerEvent::Kind::Down, 0, at});
    in.pushPointer({PointerEvent::Kind::Move, 0, at + Vec2{0, 40}});
    // The release is back over the button, so a missing click can only come from the 40 px drag in
    // between.
    in.pushPointer({PointerEvent::Kind::Up, 0, at});
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drag->drags, 1);

    auto* group = scrollArea->gameObject()->addComponent<CanvasGroup>();
    // The group sits on the parent, which shows that a button obeys the groups above it as well.
    group->interactable = false;
    tap(at);
    EXPECT_EQ(clicks, 1);
    // The hook is reached through the class and holds a reference to the local sounds, so it must
    // be emptied before this test returns.
    Button::clickSoundHook() = nullptr;
}

TEST_F(UiTest, ToggleGroupKeepsOneOnAndReportsTheFirstActive) {
    Canvas* c = makeCanvas();
    auto* group = c->gameObject()->addComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    for (int i = 0; i < 3; ++i) {
        // Centres lie at x = 100, 250 and 400 with a width of 100, so the toggles do not overlap
        // and the taps below pick t[2] and then t[0].
        Image* img = box(c->gameObject(), "t", {100.0f + 150 * i, 100}, {100, 60});
        auto* tg = img->gameObject()->addComponent<Toggle>();
        tg->group = group;
        t.push_back(tg);
    }
    t[1]->setIsOn(true);
    t[2]->setIsOn(true);
    EXPECT_FALSE(t[1]->isOn());
    EXPECT_EQ(group->firstActiveToggle(), t[2]);
    // Tapping the one that is on keeps it on (switching off is not allowed).
    tap({400, 100});
    EXPECT_TRUE(t[2]->isOn());
    tap({100, 100});
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_FALSE(t[2]->isOn());
    // t[0] is the one that is on; once inactive it no longer counts, and the group has nothing to
    // report.
    t[0]->gameObject()->setActive(false);
    EXPECT_EQ(group->firstActiveToggle(), nullptr);
}

TEST_F(UiTest, SliderFollowsThePointerAndClamps) {
    Canvas* c = makeCanvas();
    Image* track = box(c->gameObject(), "slider", {360, 500}, {400, 40});
    auto* s = track->gameObject()->addComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    RectTransform* fill = createUi("fill", track->gameObject());
    s->fillRect = fill;
    // Lies outside the slider's 0 to 10 range, so a callback that never ran would be noticed.
    float changed = -1;
    s->onValueChanged.add([&](float v) { changed = v; });
    auto& in = Engine::get().input();
    // The track is 400 wide around x = 360, so it starts at 160. A press 26% along gives 2.6,
    // which whole numbers round to 3, and the fill follows the rounded value: 0.3, not 0.26.
    in.pushPointer({PointerEvent::Kind::Down, 0, {160 + 400 * 0.26f, 500}});
    frame();
    EXPECT_EQ(s->value(), 3);
    EXPECT_EQ(changed, 3);
    EXPECT_NEAR(fill->anchorMax.x, 0.3f, 1e-5f);
    // The track ends at 560. The press began on it, so the slider keeps following the pointer
    // outside and stops at its maximum.
    in.pushPointer({PointerEvent::Kind::Move, 0, {900, 500}});  // dragged past the end
    in.pushPointer({PointerEvent::Kind::Up, 0, {900, 500}});
    frame();
    EXPECT_EQ(s->value(), 10);
}

}  // namespace
