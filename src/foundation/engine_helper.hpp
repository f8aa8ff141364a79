#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {
class Animator;
namespace ui {
class GraphicRaycaster;
class RectTransform;
}  // namespace ui
}  // namespace engine

// Engine-side helpers of the UI layer. Input blocks switch raycasters off by count, so blocks that
// overlap nest: a raycaster comes back only when the last block holding it ends.
class EngineHelper {
public:
    // Switches off every raycaster that exists now (active or not) and switches that same set back on
    // after `delay` seconds of real time; raycasters destroyed meanwhile are skipped.
    static void PreventUIRaycastEventsDelay(float delay);
    // Switches off every raycaster that exists now; `restoreFunc` switches that set back on (once; later
    // calls do nothing) and answers true.
    static void PreventUIRaycastEventsFunc(std::function<bool()>& restoreFunc);
    // Every raycaster in the loaded scenes and the persistent one.
    static std::vector<engine::Ref<engine::ui::GraphicRaycaster>> AllRaycasters();
};

class AnimatorExt {
public:
    // Full-path hash of the state layer `layerIdx` is moving into during a transition, else of its current
    // state; 0 without an animator or controller.
    static int32_t GetNameHashImmediatly(const engine::Animator* animator, int layerIdx);
};

class RectTransformExt {
public:
    // Lower-left offset (left, bottom), upper-right offset (-right, -top).
    static void SetRectLTRB(engine::ui::RectTransform* trs, float left, float top, float right, float bottom);
    // Keeps both vertical offsets; lower-left x = left, upper-right x = right (as given, not negated).
    static void SetRectLR(engine::ui::RectTransform* trs, float left, float right);
};
