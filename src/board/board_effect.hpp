#pragma once
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/pool.hpp"

#include "foundation/board_scene.hpp"

// A pooled effect that ends itself: restarts its particles when taken and goes back to its pool
// after `life` seconds of game time.
class BoardEffect : public engine::Component {
public:
    float life = 0.6f;
    engine::ObjectPool* pool = nullptr;

    void onEnable() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("life", life); }

    // Takes an effect from the scene's pool `key` at a position (under the pool's parent); none when the
    // scene has no such pool.
    static engine::GameObject* Spawn(const BoardScene& scene, BoardEffectPool key,
                                     engine::Vec3 position, engine::Vec3 localScale = {1, 1, 1});

private:
    float elapsed_ = 0;
};
