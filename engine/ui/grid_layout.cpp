/*
 * Rewrites the anchors, size and position of the active children on every lateUpdate, so values
 * set on them elsewhere do not last. layout() takes its columns from columnCount(), derives the
 * rows, may resize its own rectangle, then places each child.
 */
#include "engine/ui/grid_layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

// ---- GridLayout ----

int GridLayout::columnCount() const {
    if (columns > 0) return columns;
    RectTransform* rt = gameObject()->getComponent<RectTransform>();
    float w = rt ? rt->size().x - paddingLeft - paddingRight : cellSize.x;
    // The last column needs no spacing after it, hence the added one: width 320, cells 100,
    // spacing 10 give 330 / 110 = 3. At least 1, since layout() divides by it.
    return std::max(1,
                    static_cast<int>(std::floor((w + spacing.x) / std::max(cellSize.x + spacing.x, 1.0f))));
}

void GridLayout::layout() {
    RectTransform* rt = rectOf(gameObject());
    int cols = columnCount();
    std::vector<RectTransform*> kids;
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        GameObject* c = gameObject()->child(i);
        if (c->activeSelf()) kids.push_back(rectOf(c));
    }
    // Rounds up: 7 children in 3 columns take 3 rows, none take 0.
    int rows = (static_cast<int>(kids.size()) + cols - 1) / cols;
    if (fitHeight) {
        float h = paddingTop + paddingBottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        rt->setSize({rt->size().x, h});
    }
    Rect r = rt->rect();
    float gridW = cols * cellSize.x + (cols - 1) * spacing.x;
    float x0 = centerRows ? (r.w - gridW) * 0.5f : paddingLeft;
    for (size_t i = 0; i < kids.size(); ++i) {
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        RectTransform* k = kids[i];
        // Anchored at the parent's top-left corner.
        k->anchorMin = k->anchorMax = {0, 1};
        k->sizeDelta = cellSize;
        float left = x0 + col * (cellSize.x + spacing.x);
        // Overrides centerRows and the spacing between columns.
        if (spread) {
            const float share = (r.w - paddingLeft - paddingRight) / float(cols);
            left = paddingLeft + share * (col + 0.5f) - cellSize.x * 0.5f;
        }
        float top = paddingTop + row * (cellSize.y + spacing.y);
        // y points up, so rows go negative; a 100-high cell with pivot 0.5 at top 0 gets y -50.
        k->anchoredPosition = {left + cellSize.x * k->pivot.x, -top - cellSize.y * (1 - k->pivot.y)};
    }
}

}  // namespace engine::ui
