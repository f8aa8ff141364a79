/*
 * Checks that the list view builds cells only for the rows in view and recycles them. The fixture
 * supplies row count, row size and cell callbacks, and records which cells were newly created and
 * which row each was last bound to. Tests move the content directly and call updateVisible, jump
 * or reload, or drag with pointer events, then compare the visible rows with those records. After
 * changing the count or a callback, they reload before checking.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/ui/list_view.hpp"
#include "ui_fixture.hpp"

using namespace engine;
using namespace engine::ui;

namespace {

class ListViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Canvas* c = makeCanvas();
        view = createUi("view", c->gameObject());
        view->sizeDelta = {300, 400};
        view->gameObject()->addComponent<Image>();
        content = createUi("content", view->gameObject());
        scroll = view->gameObject()->addComponent<ScrollView>();
        scroll->content = content;
        list = view->gameObject()->addComponent<ListView>();
        // Reads the fixture's field on each call, so a test can change count and then reload.
        list->cellCount = [this] { return count; };
        list->cellSize = [](int i) { return i % 2 ? 100.0f : 50.0f; };  // rows of 50 and 100 alternate
        // A null reused cell means that a new one is needed. Only those go into created, while
        // shownAs is updated on every call, so the two tell creation from rebinding.
        list->cellView = [this](int index, GameObject* reused) {
            GameObject* cell = reused ? reused : createUi("cell", nullptr)->gameObject();
            if (!reused) created.insert(cell);
            shownAs[cell] = index;
            return cell;
        };
        // The callbacks must be in place before this first reload, which fills the view.
        list->reload();
    }
    std::set<int> visibleRows() const {
        std::set<int> out;
        for (auto& [i, g] : list->visibleCells())
            out.insert(i);
        return out;
    }

    int count = 1000;
    RectTransform *view = nullptr, *content = nullptr;
    ScrollView* scroll = nullptr;
    ListView* list = nullptr;
    std::set<GameObject*> created;
    std::map<GameObject*, int> shownAs;
};

TEST_F(ListViewTest, CreatesOnlyVisibleCellsAndReusesThemWhileScrolling) {
    // 400 px high: rows 0..5 (50+100+50+100+50+100 = 450 > 400).
    EXPECT_EQ(visibleRows(), (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list->contentHeight(), 500 * 150.0f);
    for (int step = 0; step < 200; ++step) {
        // Moving the content by hand skips the scroll view, so the list has to be told to update.
        content->anchoredPosition.y += 37;
        list->updateVisible();
    }
    // 7400 px down: row 99 starts exactly there; never more cells than fit at once, plus one.
    EXPECT_EQ(*visibleRows().begin(), 99);
    EXPECT_LE(created.size(), 8u);
    for (auto& [i, g] : list->visibleCells()) {
        // A recycled cell must have been bound again to the row it now stands for.
        EXPECT_EQ(shownAs[g.get()], i);
        EXPECT_TRUE(g->activeSelf());
        // Placed at its row's top.
        EXPECT_EQ(rectOf(g.get())->anchoredPosition.y, -list->rowOffset(i));
        EXPECT_EQ(rectOf(g.get())->size().y, i % 2 ? 100.0f : 50.0f);
    }
}

TEST_F(ListViewTest, JumpReloadAndRefresh) {
    // Ten rows make five pairs of 50 + 100, so row 10 starts at 750.
    list->jumpToRow(10);
    EXPECT_EQ(content->anchoredPosition.y, 750);
    EXPECT_EQ(*visibleRows().begin(), 10);
    // Near the end the position stops where the last row meets the bottom.
    list->jumpToRow(999);
    EXPECT_EQ(content->anchoredPosition.y, list->contentHeight() - 400);
    EXPECT_EQ(*visibleRows().rbegin(), 999);

    size_t before = created.size();
    count = 3;
    list->reload();
    EXPECT_EQ(content->anchoredPosition.y, 0);  // content shrank below the view
    EXPECT_EQ(visibleRows(), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(created.size(), before);  // the old cells came back

    // Wipe the records, so that only a new cellView call for each visible row can make the check
    // below pass.
    for (auto& [cell, index] : shownAs)
        index = -1;
    list->refreshVisibleCells();
    for (auto& [i, g] : list->visibleCells())
        EXPECT_EQ(shownAs[g.get()], i);
}

TEST_F(ListViewTest, CellsAreReusedOnlyWithinTheirKind) {
    list->cellKind = [](int i) { return i % 2 ? std::string("tall") : std::string("short"); };
    std::map<GameObject*, std::string> kindOf;
    list->cellView = [&](int index, GameObject* reused) {
        GameObject* cell = reused ? reused : createUi("cell", nullptr)->gameObject();
        std::string k = index % 2 ? "tall" : "short";
        // A cell left from the setup's own reload has no entry in kindOf, so being handed one of
        // those would fail here as well.
        if (reused) {
            EXPECT_EQ(kindOf[cell], k) << "row " << index;
        }
        kindOf[cell] = k;
        return cell;
    };
    list->reload();
    for (int step = 0; step < 50; ++step) {
        content->anchoredPosition.y += 61;
        list->updateVisible();
    }
}

TEST_F(ListViewTest, InertiaCarriesOnAndSnapsToRows) {
    count = 20;
    list->cellSize = [](int) { return 100.0f; };
    list->reload();
    // Snap vertically to multiples of 100, the height of one row; zero leaves the horizontal axis
    // without a step.
    scroll->snapStep = {0, 100};
    auto& in = Engine::get().input();
    Vec2 at = canvasToLayout(view->canvasBounds().center());
    in.pushPointer({PointerEvent::Kind::Down, 0, at});
    frame();
    for (int i = 1; i <= 4; ++i) {
        // Layout y points down, so subtracting moves the pointer up and the content scrolls
        // forward. One move per frame spreads the drag over time, which gives the scroll a speed
        // to carry on with.
        in.pushPointer({PointerEvent::Kind::Move, 0, at - Vec2{0, 30.0f * i}});
        frame();
    }
    float released = content->anchoredPosition.y;
    // Same point as the last move (4 x 30 = 120), so the release adds no distance of its own.
    in.pushPointer({PointerEvent::Kind::Up, 0, at - Vec2{0, 120}});
    frame();
    EXPECT_GT(scroll->velocity().y, 0);
    for (int i = 0; i < 300; ++i)
        frame();
    float rest = content->anchoredPosition.y;
    EXPECT_GT(rest, released);  // kept moving after release
    EXPECT_NEAR(std::fmod(rest, 100.0f), 0, 0.5f);
    // Twenty rows of 100 in a 400 px view can scroll by 1600 at most.
    EXPECT_LE(rest, 2000 - 400 + 0.5f);
}

}  // namespace
