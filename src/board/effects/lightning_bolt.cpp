/*
 * Supplies the walk, drawing and clock that the lightning effects build on. Restart sets the time
 * limit and threshold, AppendSteps lays random steps toward a target, Show hands the points to
 * both lines, and Tick advances the clock.
 */
#include "board/effects/lightning_bolt.hpp"

#include "engine/core/time.hpp"
#include "foundation/selector.hpp"

void AppendBoltSteps(std::vector<engine::Vec2>& points, engine::Vec2 from, engine::Vec2 to, float threshold,
                     float arcLength, float arcVariation, float inaccuracy) {
    engine::Vec2 p = from;
    // Distance is checked before each step, so the last one may overshoot: with no scatter, a
    // threshold of 0.5 and a step of 1, starting 0.6 away ends 0.4 past the target.
    for (int i = 0; i < kMaxBoltSteps && (to - p).length() > threshold; ++i) {
        engine::Vec2 d = (to - p).normalized();
        d.x += Selector::RandomRange(-1.0f, 1.0f) * inaccuracy;
        d.y += Selector::RandomRange(-1.0f, 1.0f) * inaccuracy;
        // Normalized again so the scatter turns the step without changing its length.
        d = d.normalized();
        p = p + d * Selector::RandomRange(arcLength * arcVariation, arcLength);
        points.push_back(p);
    }
}

void SetBoltPoints(engine::LineRenderer* line, engine::LineRenderer* glow, std::vector<engine::Vec2> points) {
    // The glow goes first, because the points are moved from on the next line.
    if (glow) glow->setPositions(points);
    if (line) line->setPositions(std::move(points));
}

void LightningBolt::Restart(float duration, float lengthThreshold) {
    _duration = duration;
    _lengthThredshold = lengthThreshold;
    _elapsed = 0;
}

void LightningBolt::Show(std::vector<engine::Vec2> points) {
    SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), std::move(points));
}

void LightningBolt::AppendSteps(std::vector<engine::Vec2>& points, engine::Vec2 from, engine::Vec2 to) const {
    AppendBoltSteps(points, from, to, _lengthThredshold, arcLength, arcVariation, inaccuracy);
}

void LightningBolt::Tick() { _elapsed += engine::Time::deltaTime(); }

void LightningBolt::visitFields(engine::FieldVisitor& v) {
    v.field("TheLineRenderer", TheLineRenderer);
    v.field("TheGlowLineRenderer", TheGlowLineRenderer);
    v.field("arcLength", arcLength);
    v.field("arcVariation", arcVariation);
    v.field("inaccuracy", inaccuracy);
}
