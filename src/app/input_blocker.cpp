/*
 * Turns nested block requests into one visible blocker, touching the scene object only at the
 * edges of the count.
 */
#include "app/input_blocker.hpp"

#include <algorithm>

#include "app/scene_instance_manager.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

void showBlocker(bool on) {
    if (!SceneInstanceManager::IsInstanceValid()) return;
    if (auto* rt = SceneInstanceManager::Instance()->PreventEmptyTrans.get()) rt->gameObject()->setActive(on);
}

}  // namespace

void InputBlocker::SetPreventEmpty(bool isActive) {
    // A release at 0 stays at 0, so a surplus one cannot cancel a later request.
    _preventEmptyCount = std::max(0, _preventEmptyCount + (isActive ? 1 : -1));
    if (isActive && _preventEmptyCount == 1) showBlocker(true);
    if (!isActive && _preventEmptyCount == 0) showBlocker(false);
}
