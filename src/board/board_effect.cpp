/*
 * Carries an effect through one showing: Spawn takes and places it, enabling restarts its clock
 * and particles, and update ends it once its life has passed.
 */
#include "board/board_effect.hpp"

#include "board/board_scene.hpp"
#include "engine/core/time.hpp"
#include "engine/render/particle_system.hpp"

void BoardEffect::onEnable() {
    elapsed_ = 0;
    std::vector<engine::ParticleSystem*> systems;
    gameObject()->getComponentsInChildren(systems);
    for (auto* p : systems) {
        p->stop(true);
        p->play();
    }
}

void BoardEffect::update() {
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ < life) return;
    // An effect with no pool, or one its pool does not own, is destroyed because it has nowhere to
    // return.
    if (pool && pool->owns(gameObject()))
        pool->giveBack(gameObject());
    else
        engine::destroy(gameObject());
}

engine::GameObject* BoardEffect::Spawn(const BoardScene& scene, BoardEffectPool key, engine::Vec3 position,
                                       engine::Vec3 localScale) {
    engine::ObjectPool* pool = scene.EffectPools.get(key);
    if (!pool) return nullptr;
    engine::GameObject* obj = pool->take(position, 0, nullptr);
    if (!obj) return nullptr;
    obj->transform().setLocalScale(localScale);
    // An object without this component is still returned, but gets no pool link.
    if (auto* e = obj->getComponent<BoardEffect>()) e->pool = pool;
    return obj;
}
