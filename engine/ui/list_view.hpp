#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/scroll_view.hpp"

namespace engine::ui {

// A vertical list over a ScrollView that creates only the visible cells and reuses the ones that
// scroll out. Cells are placed top to bottom in the scroll view's content.
class ListView : public Component {
public:
    Ref<ScrollView> scroll;  // none: the one on this object
    std::function<int()> cellCount;
    std::function<float(int index)> cellSize;
    // Fills the cell for `index`: `reused` is a cell of the same kind that scrolled out (or none);
    // returns the cell to show (a new one when `reused` is none).
    std::function<GameObject*(int index, GameObject* reused)> cellView;
    // Kind of cell per index; cells are reused only within a kind.
    std::function<std::string(int index)> cellKind;

    // Forgets the layout, recycles every cell and shows the cells at the current position.
    void reload();
    // Fills the visible cells again (data changed, same layout).
    void refreshVisibleCells();
    // Scrolls so that `row` is at the top (or as close as the content allows).
    void jumpToRow(int row);
    // Index -> cell of the cells on screen now.
    const std::map<int, Ref<GameObject>>& visibleCells() const { return visible_; }
    float rowOffset(int row) const;
    float contentHeight() const { return offsets_.empty() ? 0 : offsets_.back(); }
    void lateUpdate() override;
    void updateVisible();

private:
    ScrollView* scrollView();
    void recycle(int index);
    std::vector<float> offsets_;  // top of each row, then the total height
    std::map<int, Ref<GameObject>> visible_;
    std::map<int, std::string> kinds_;
    std::map<std::string, std::vector<Ref<GameObject>>> pool_;
    bool loaded_ = false;
};

}  // namespace engine::ui
