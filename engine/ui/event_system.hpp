#pragma once
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {

class Graphic;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;              // layout pixels (engine::Input)
    Vec2 canvasPosition;        // canvas space (y up)
    Vec2 delta;                 // canvas space, since the last event
    Vec2 pressPosition;         // canvas space
    GameObject* hit = nullptr;  // what the pointer is over
    bool dragging = false;
};

// Handlers, found on the hit object or its nearest parent that has one.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void onBeginDrag(PointerEventData&) {}
    virtual void onDrag(PointerEventData& e) = 0;
    virtual void onEndDrag(PointerEventData&) {}
};

// Lets pointer events reach a canvas's graphics. Switching nests: each switchOff needs a switchOn.
class GraphicRaycaster : public Component {
public:
    void switchOff() { ++offCount_; }
    void switchOn() {
        if (offCount_ > 0) --offCount_;
    }
    bool isOn() const { return offCount_ == 0 && isActiveAndEnabled(); }
    int offCount() const { return offCount_; }
    // Top-most graphic under a canvas-space point; none when off or nothing is hit.
    Graphic* raycast(Vec2 canvasPoint) const;

private:
    int offCount_ = 0;
};

// One pointer event in layout pixels.
struct PointerEventLike {
    enum class Kind { Down, Move, Up } kind;
    int id;
    Vec2 position;
};

// Routes engine::Input's pointer events through the canvases, top-most first, and keeps the
// currently selected object.
class EventSystem {
public:
    // Adds the BeginFrame hook (after each Engine::reset).
    static void install();
    // Handles one pointer event now (the hook does this for the frame's events).
    static void process(const PointerEventLike& e);
    static GameObject* currentSelected();
    static void setSelected(GameObject* o);
    // Top-most raycast target under a layout point, over every canvas.
    static Graphic* raycastAll(Vec2 layout);
    // Movement (layout pixels) before a press becomes a drag.
    static constexpr float kDragThreshold = 10;
};

}  // namespace engine::ui
