/*
 * Draws a jagged bolt as a random walk. Init stores the end points and the duration, update builds
 * fresh points each frame for both line renderers, and once the time has passed the bolt shrinks
 * to its start point and is released. The walk and SetBoltPoints are free functions because the
 * ring effect uses them too.
 */
#include "board/effects/lightning_line_effect.hpp"

#include "engine/core/time.hpp"
#include "foundation/selector.hpp"

void AppendBoltSteps(std::vector<engine::Vec2>& points, engine::Vec2 from, engine::Vec2 to, float threshold,
                     float arcLength, float arcVariation, float inaccuracy) {
    engine::Vec2 p = from;
    for (int i = 0; i < kMaxBoltSteps && (to - p).length() > threshold; ++i) {
        engine::Vec2 d = (to - p).normalized();
        d.x += Selector::RandomRange(-1.0f, 1.0f) * inaccuracy;
        d.y += Selector::RandomRange(-1.0f, 1.0f) * inaccuracy;
        // Normalizing again lets the scatter change the heading but not the step length, which
        // comes from the random range alone: arcLength 1 with arcVariation 0.5 gives steps of 0.5
        // to 1.
        d = d.normalized();
        p = p + d * Selector::RandomRange(arcLength * arcVariation, arcLength);
        points.push_back(p);
    }
}

void SetBoltPoints(engine::LineRenderer* line, engine::LineRenderer* glow, std::vector<engine::Vec2> points) {
    // The glow gets its copy first, because the move below gives the points away.
    if (glow) glow->setPositions(points);
    if (line) line->setPositions(std::move(points));
}

void LightningLineEffect::Init(engine::Vec3 fromPoint, engine::Vec3 targetPoint, float duration,
                               std::function<void(LightningLineEffect*)> destroyAction,
                               float aLengthThredshold) {
    _fromPoint = fromPoint;
    _targetPoint = targetPoint;
    _duration = duration;
    DestroyAction = std::move(destroyAction);
    _lengthThredshold = aLengthThredshold;
    _elapsed = 0;
}

void LightningLineEffect::onEnable() {
    _elapsed = 0;
    SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), {_fromPoint.xy()});
}

void LightningLineEffect::update() {
    // Time is added after drawing, so even a duration of 0 gets one drawn frame: 0 > 0 is false,
    // and the bolt ends on a later update once some time has been added.
    if (_elapsed > _duration) {
        SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), {_fromPoint.xy()});
        if (DestroyAction)
            DestroyAction(this);
        else
            setEnabled(false);
        return;
    }
    _targetPoint.z = _fromPoint.z;
    std::vector<engine::Vec2> points{_fromPoint.xy()};
    AppendBoltSteps(points, _fromPoint.xy(), _targetPoint.xy(), _lengthThredshold, arcLength, arcVariation,
                    inaccuracy);
    // The walk usually stops short of the target, so the exact end point is added to close the
    // gap.
    points.push_back(_targetPoint.xy());
    SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), std::move(points));
    _elapsed += engine::Time::deltaTime();
}

void LightningLineEffect::visitFields(engine::FieldVisitor& v) {
    v.field("TheLineRenderer", TheLineRenderer);
    v.field("TheGlowLineRenderer", TheGlowLineRenderer);
    v.field("arcLength", arcLength);
    v.field("arcVariation", arcVariation);
    v.field("inaccuracy", inaccuracy);
}
