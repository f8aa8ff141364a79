#pragma once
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

// Sets a bolt's points on the line and on its glow copy.
void SetBoltPoints(engine::LineRenderer* line, engine::LineRenderer* glow, std::vector<engine::Vec2> points);

// What both lightning effects share: the line and its glow, how the bolt jags, and the clock that ends
// it. The effects differ only in the outline they jag along.
class LightningBolt : public engine::Component {
public:
    engine::Ref<engine::LineRenderer> TheLineRenderer;
    // A wider, softer copy of the bolt behind it (optional).
    engine::Ref<engine::LineRenderer> TheGlowLineRenderer;
    float arcLength = 1;
    float arcVariation = 1;
    float inaccuracy = 0.5f;

    void visitFields(engine::FieldVisitor& v) override;

    float Elapsed() const { return _elapsed; }

protected:
    explicit LightningBolt(float lengthThreshold) : _lengthThredshold(lengthThreshold) {}
    void Restart(float duration, float lengthThreshold);
    bool Expired() const { return _elapsed > _duration; }
    void Show(std::vector<engine::Vec2> points);
    void AppendSteps(std::vector<engine::Vec2>& points, engine::Vec2 from, engine::Vec2 to) const;
    // Counts the frame's time toward the end.
    void Tick();

    float _elapsed = 0, _duration = 0, _lengthThredshold;
};
