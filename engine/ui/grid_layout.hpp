#pragma once
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {

// Lays out its active children in a grid of equal cells, left to right then top to bottom.
class GridLayout : public Component {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    int columns = 0;          // 0: as many as fit the width
    bool centerRows = false;  // centre the grid horizontally
    bool spread = false;      // the columns share the width equally, each cell centred in its share
    bool fitHeight = false;   // grow the rectangle to fit the rows (content of a scroll view)

    void layout();
    void lateUpdate() override { layout(); }
    int columnCount() const;
    void visitFields(FieldVisitor& v) override {
        v.field("cellSize", cellSize);
        v.field("spacing", spacing);
        v.field("paddingLeft", paddingLeft);
        v.field("paddingRight", paddingRight);
        v.field("paddingTop", paddingTop);
        v.field("paddingBottom", paddingBottom);
        v.field("columns", columns);
        v.field("centerRows", centerRows);
        v.field("spread", spread);
        v.field("fitHeight", fitHeight);
    }
};

}  // namespace engine::ui
