#pragma once
// Small helpers the display's files share.
#include "board/world.hpp"
#include "engine/anim/animator.hpp"
#include "foundation/auto_effects.hpp"
#include "stage/game_manager.hpp"

namespace hud {
// Animators of hidden parts take no trigger: they would fire it when shown.
inline void trigger(engine::Animator* a, const char* name) {
    if (a && a->gameObject()->activeInHierarchy()) SetAnimatorTrigger(a, name);
}
inline bool inState(engine::Animator* a, const char* fullPath) {
    return a && a->gameObject()->activeInHierarchy() && a->currentOrNextStateIs(fullPath);
}
}  // namespace hud
