#pragma once
#include <functional>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/render/line_renderer.hpp"

// A lightning ring along a closed outline (the impact ball's strike round a brick), drawn anew every
// frame until its time is up; then its DestroyAction is called.
class LightningPolyEffect : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> TheLineRenderer;
    engine::Ref<engine::LineRenderer> TheGlowLineRenderer;
    float arcLength = 1;
    float arcVariation = 1;
    float inaccuracy = 0.5f;
    std::function<void(LightningPolyEffect*)> DestroyAction;

    void Init(std::vector<engine::Vec3> aPolyPoints, float duration,
              std::function<void(LightningPolyEffect*)> destroyAction, float aLengthThredshold);

    void onEnable() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Vec3> _polyPoints;
    float _elapsed = 0, _duration = 0, _lengthThredshold = 0.4f;
};
