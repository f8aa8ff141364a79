/*
 * Blocks UI input by switching off the raycasters found under the scene roots, and gives small
 * helpers for animator state and rect offsets. Both blocking calls take a snapshot of the
 * raycasters first and hand that same snapshot to the release, which runs from a timer or from a
 * callback the caller keeps. Raycasters created during a block are not part of it.
 */
#include "foundation/engine_helper.hpp"

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

using engine::Ref;
using engine::ui::GraphicRaycaster;

namespace {

// Appends to `out`, so one list can gather several scenes; a null scene adds nothing. The Refs let
// the set outlive the raycasters in it.
void collect(const engine::Scene* scene, std::vector<Ref<GraphicRaycaster>>& out) {
    if (!scene) return;
    std::vector<GraphicRaycaster*> found;
    for (size_t i = 0; i < scene->rootCount(); ++i)
        scene->root(i)->getComponentsInChildren<GraphicRaycaster>(found, true);
    for (auto* r : found)
        out.emplace_back(r);
}

std::vector<Ref<GraphicRaycaster>> switchOffAll() {
    auto set = EngineHelper::AllRaycasters();
    for (auto& r : set)
        r->switchOff();
    return set;
}

void switchOn(const std::vector<Ref<GraphicRaycaster>>& set) {
    // An entry may have been destroyed since the snapshot, so each Ref is tested here, unlike in
    // switchOffAll, which has just collected them.
    for (auto& r : set)
        if (r) r->switchOn();
}

}  // namespace

std::vector<Ref<GraphicRaycaster>> EngineHelper::AllRaycasters() {
    std::vector<Ref<GraphicRaycaster>> out;
    auto& scenes = engine::Engine::get().scenes();
    for (auto& s : scenes.scenes())
        collect(s.get(), out);
    collect(scenes.persistentScene(), out);
    return out;
}

void EngineHelper::PreventUIRaycastEventsDelay(float delay) {
    auto set = switchOffAll();
    engine::delayedCall(
        nullptr, delay, [set = std::move(set)] { switchOn(set); }, engine::TimeKind::Real);
}

void EngineHelper::PreventUIRaycastEventsFunc(std::function<bool()>& restoreFunc) {
    // Copies of `restoreFunc` share this one set, so clearing it through one copy makes the others
    // do nothing too.
    auto set = std::make_shared<std::vector<Ref<GraphicRaycaster>>>(switchOffAll());
    // A second call must not lift a block that another caller still holds.
    restoreFunc = [set] {
        switchOn(*set);
        set->clear();
        return true;
    };
}

int32_t AnimatorExt::GetNameHashImmediatly(const engine::Animator* animator, int layerIdx) {
    if (!animator) return 0;
    return animator->currentOrNextState(layerIdx).fullPathHash();
}

void RectTransformExt::SetRectLTRB(engine::ui::RectTransform* trs, float left, float top, float right,
                                   float bottom) {
    // For left 10, top 20, right 30, bottom 40 the offsets become (10, 40) and (-30, -20).
    trs->setOffsetMin({left, bottom});
    trs->setOffsetMax({-right, -top});
}

void RectTransformExt::SetRectLR(engine::ui::RectTransform* trs, float left, float right) {
    engine::Vec2 mn = trs->offsetMin(), mx = trs->offsetMax();
    trs->setOffsetMin({left, mn.y});
    trs->setOffsetMax({right, mx.y});
}
