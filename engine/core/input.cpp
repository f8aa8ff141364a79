/*
 * Collects pointer and key events for one frame and tracks which pointers stay held from frame to
 * frame.
 */
#include "engine/core/input.hpp"

#include <algorithm>

namespace engine {

void Input::pushPointer(PointerEvent e) {
    pointers_.push_back(e);
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == e.id; });
    if (e.kind == PointerEvent::Kind::Up) {
        if (it != held_.end()) held_.erase(it);
    } else if (it != held_.end()) {
        it->position = e.position;
    } else {
        held_.push_back({e.id, e.position});
    }
}

void Input::pushKey(Key k) {
    keys_.push_back(k);
}

bool Input::keyDown(Key k) const {
    return std::find(keys_.begin(), keys_.end(), k) != keys_.end();
}

// Leaves held_ alone, so a finger resting without new events still counts as held next frame.
void Input::endFrame() {
    pointers_.clear();
    keys_.clear();
}

}  // namespace engine
