/*
 * Shows a long list with cells for just the rows in view. reload() turns the row sizes into
 * cumulative offsets and sizes the content; updateVisible() then compares the scroll position with
 * those offsets, returns cells that left the view to a pool per kind, and asks cellView for the
 * missing ones. It runs on every late update, and does nothing until reload() has been called
 * once.
 */
#include "engine/ui/list_view.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine::ui {

// ---- ListView ----

ScrollView* ListView::scrollView() {
    if (ScrollView* s = scroll.get()) return s;
    return gameObject()->getComponent<ScrollView>();
}

float ListView::rowOffset(int row) const {
    if (offsets_.empty()) return 0;
    // Out-of-range rows are clamped; the last entry is the total height, so a row past the end
    // yields the bottom of the list.
    return offsets_[std::clamp(row, 0, static_cast<int>(offsets_.size()) - 1)];
}

void ListView::recycle(int index) {
    auto it = visible_.find(index);
    if (it == visible_.end()) return;
    if (GameObject* g = it->second.get()) {
        g->setActive(false);
        // Must run before the kind is erased below. A cell whose object is gone is dropped without
        // being pooled.
        pool_[kinds_[index]].push_back(g);
    }
    kinds_.erase(index);
    visible_.erase(it);
}

void ListView::reload() {
    std::vector<int> shown;
    for (auto& [i, g] : visible_)
        shown.push_back(i);
    // Indices are copied out first because recycle() erases from visible_, which would invalidate
    // the loop's iterator.
    for (int i : shown)
        recycle(i);
    offsets_.clear();
    int n = cellCount ? std::max(0, cellCount()) : 0;
    offsets_.reserve(n + 1);
    float y = 0;
    for (int i = 0; i < n; ++i) {
        offsets_.push_back(y);
        y += std::max(0.0f, cellSize ? cellSize(i) : 0.0f);
    }
    // The closing entry lets row i's height be read as offsets_[i + 1] - offsets_[i], the last row
    // included. Without rows it is the lone 0.
    offsets_.push_back(y);
    loaded_ = true;
    if (ScrollView* s = scrollView())
        if (RectTransform* c = s->content.get()) {
            // Pinned to the top edge and stretched across the width, so anchoredPosition.y equals
            // the distance scrolled down.
            c->anchorMin = {0, 1};
            c->anchorMax = {1, 1};
            c->pivot = {0.5f, 1};
            c->sizeDelta = {0, y};
            // Keep the position inside the new content.
            float maxY = std::max(0.0f, y - s->viewRect()->size().y);
            c->anchoredPosition.y = std::clamp(c->anchoredPosition.y, 0.0f, maxY);
        }
    updateVisible();
}

void ListView::updateVisible() {
    if (!loaded_) return;
    ScrollView* s = scrollView();
    RectTransform* content = s ? s->content.get() : nullptr;
    RectTransform* view = s ? s->viewRect() : nullptr;
    if (!content || !view || !cellView) return;
    int n = static_cast<int>(offsets_.size()) - 1;
    float top = content->anchoredPosition.y;
    float bottom = top + view->size().y;
    // Rows overlapping [top, bottom): first by binary search on the row tops.
    int first =
        static_cast<int>(std::upper_bound(offsets_.begin(), offsets_.end() - 1, top) - offsets_.begin()) - 1;
    // The search gives -1 when the content is pulled above its start or the list is empty.
    first = std::max(first, 0);
    int last = first;
    // With rows of 100, top 250 and a view of 200, first is 2 and last stops at 5, since row 5
    // starts at 500, past the bottom at 450. Rows 2 to 4 are shown.
    while (last < n && offsets_[last] < bottom)
        ++last;
    std::vector<int> gone;
    for (auto& [i, g] : visible_)
        if (i < first || i >= last || !g) gone.push_back(i);
    for (int i : gone)
        recycle(i);
    for (int i = first; i < last; ++i) {
        if (visible_.count(i)) continue;
        std::string kind = cellKind ? cellKind(i) : std::string();
        GameObject* reused = nullptr;
        auto& pool = pool_[kind];
        // Pooled cells may have been destroyed meanwhile; empty references are discarded until a
        // live one turns up.
        while (!pool.empty() && !reused) {
            reused = pool.back().get();
            pool.pop_back();
        }
        GameObject* cell = cellView(i, reused);
        if (!cell) {
            logError("list view: no cell for row ", i);
            // The unused cell goes back to the pool. The row stays out of visible_, so the next
            // update asks for it again.
            if (reused) pool.push_back(reused);
            continue;
        }
        if (cell->parent() != content->gameObject()) cell->setParent(content->gameObject(), false);
        RectTransform* rt = rectOf(cell);
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->anchoredPosition = {0, -offsets_[i]};
        rt->sizeDelta = {0, offsets_[i + 1] - offsets_[i]};
        cell->setActive(true);
        visible_[i] = cell;
        kinds_[i] = kind;
    }
}

void ListView::refreshVisibleCells() {
    if (!cellView) return;
    // The result of cellView is ignored, so it has to fill the cell it is given. It must not
    // trigger a reload, which would change visible_ during this loop.
    for (auto& [i, g] : visible_)
        if (GameObject* cell = g.get()) cellView(i, cell);
}

void ListView::jumpToRow(int row) {
    ScrollView* s = scrollView();
    if (!s || !s->content || offsets_.empty()) return;
    float maxY = std::max(0.0f, contentHeight() - s->viewRect()->size().y);
    s->stopMovement();
    RectTransform* c = s->content.get();
    // Ten rows of 100 in a view of 300 scroll at most 700, so jumping to row 9 stops there instead
    // of at 900.
    c->anchoredPosition.y = std::clamp(rowOffset(row), 0.0f, maxY);
    updateVisible();
}

void ListView::lateUpdate() {
    updateVisible();
}

}  // namespace engine::ui
