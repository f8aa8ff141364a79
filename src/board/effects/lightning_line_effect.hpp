#pragma once
#include <functional>

#include "board/effects/lightning_bolt.hpp"

// A lightning bolt between two points, drawn anew every frame until its time is up; then its
// DestroyAction (which gives it back to its pool) is called.
class LightningLineEffect : public LightningBolt {
public:
    LightningLineEffect() : LightningBolt(0.5f) {}
    std::function<void(LightningLineEffect*)> DestroyAction;

    void Init(engine::Vec3 fromPoint, engine::Vec3 targetPoint, float duration,
              std::function<void(LightningLineEffect*)> destroyAction, float aLengthThredshold);

    void onEnable() override;
    void update() override;

private:
    engine::Vec3 _fromPoint, _targetPoint;
};
