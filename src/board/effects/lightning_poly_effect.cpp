/*
 * Draws a lightning ring by running the shared bolt walk along the sides of a closed outline. Init
 * stores the corners and the duration; update redraws the ring until its time is up, then shrinks
 * it to the first corner and calls DestroyAction, or disables the component when there is none.
 */
#include "board/effects/lightning_poly_effect.hpp"

#include "board/effects/lightning_line_effect.hpp"
#include "engine/core/time.hpp"

void LightningPolyEffect::Init(std::vector<engine::Vec3> aPolyPoints, float duration,
                               std::function<void(LightningPolyEffect*)> destroyAction,
                               float aLengthThredshold) {
    _polyPoints = std::move(aPolyPoints);
    _duration = duration;
    DestroyAction = std::move(destroyAction);
    _lengthThredshold = aLengthThredshold;
    _elapsed = 0;
}

void LightningPolyEffect::onEnable() {
    _elapsed = 0;
    std::vector<engine::Vec2> one;
    if (!_polyPoints.empty()) one.push_back(_polyPoints[0].xy());
    SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), std::move(one));
}

void LightningPolyEffect::update() {
    // An empty outline ends at once, which also keeps the read of the first corner below valid.
    if (_elapsed > _duration || _polyPoints.empty()) {
        std::vector<engine::Vec2> one;
        if (!_polyPoints.empty()) one.push_back(_polyPoints[0].xy());
        SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), std::move(one));
        if (DestroyAction)
            DestroyAction(this);
        else
            setEnabled(false);
        return;
    }
    std::vector<engine::Vec2> points{_polyPoints[0].xy()};
    size_t n = _polyPoints.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last corner to the first: with 4 corners, i = 3 pairs corner 3 with
        // corner 0.
        engine::Vec2 a = _polyPoints[i].xy(), b = _polyPoints[(i + 1) % n].xy();
        if ((b - a).length() <= _lengthThredshold) continue;
        // Each walk starts from the exact corner, not from where the previous side's walk stopped,
        // so the scatter of one side does not carry into the next.
        AppendBoltSteps(points, a, b, _lengthThredshold, arcLength, arcVariation, inaccuracy);
    }
    points.push_back(_polyPoints[0].xy());
    SetBoltPoints(TheLineRenderer.get(), TheGlowLineRenderer.get(), std::move(points));
    _elapsed += engine::Time::deltaTime();
}

void LightningPolyEffect::visitFields(engine::FieldVisitor& v) {
    v.field("TheLineRenderer", TheLineRenderer);
    v.field("TheGlowLineRenderer", TheGlowLineRenderer);
    v.field("arcLength", arcLength);
    v.field("arcVariation", arcVariation);
    v.field("inaccuracy", inaccuracy);
}
