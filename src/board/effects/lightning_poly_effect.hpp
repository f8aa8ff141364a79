#pragma once
#include <functional>
#include <vector>

#include "board/effects/lightning_bolt.hpp"

// A lightning ring along a closed outline (the impact ball's strike round a brick), drawn anew every
// frame until its time is up; then its DestroyAction is called.
class LightningPolyEffect : public LightningBolt {
public:
    LightningPolyEffect() : LightningBolt(0.4f) {}
    std::function<void(LightningPolyEffect*)> DestroyAction;

    void Init(std::vector<engine::Vec3> aPolyPoints, float duration,
              std::function<void(LightningPolyEffect*)> destroyAction, float aLengthThredshold);

    void onEnable() override;
    void update() override;

private:
    std::vector<engine::Vec3> _polyPoints;
};
