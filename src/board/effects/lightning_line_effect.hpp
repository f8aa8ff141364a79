#pragma once
#include <functional>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/render/line_renderer.hpp"

// Jagged steps of a bolt from `from` toward `to`, appended to `points` (from itself is not). Each step
// heads for the target, scattered sideways by `inaccuracy`, and is `arcLength x arcVariation` to
// `arcLength` long; the walk ends once within `threshold` of the target, or after kMaxBoltSteps steps
// so a bolt that keeps missing (or has steps of no length) never holds up a frame.
void AppendBoltSteps(std::vector<engine::Vec2>& points, engine::Vec2 from, engine::Vec2 to, float threshold,
                     float arcLength, float arcVariation, float inaccuracy);
inline constexpr int kMaxBoltSteps = 64;

// A lightning bolt between two points, drawn anew every frame until its time is up; then its
// DestroyAction (which gives it back to its pool) is called.
class LightningLineEffect : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> TheLineRenderer;
    // A wider, softer copy of the bolt behind it (optional).
    engine::Ref<engine::LineRenderer> TheGlowLineRenderer;
    float arcLength = 1;
    float arcVariation = 1;
    float inaccuracy = 0.5f;
    std::function<void(LightningLineEffect*)> DestroyAction;

    void Init(engine::Vec3 fromPoint, engine::Vec3 targetPoint, float duration,
              std::function<void(LightningLineEffect*)> destroyAction, float aLengthThredshold);

    void onEnable() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

    float Elapsed() const { return _elapsed; }

private:
    engine::Vec3 _fromPoint, _targetPoint;
    float _elapsed = 0, _duration = 0, _lengthThredshold = 0.5f;
};

// Sets a bolt's points on the line and on its glow copy.
void SetBoltPoints(engine::LineRenderer* line, engine::LineRenderer* glow, std::vector<engine::Vec2> points);
