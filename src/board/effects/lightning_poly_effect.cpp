/*
 * Redraws a jagged ring round the outline each frame, taking the edges in turn, until its time
 * runs out; it then collapses to the first corner and hands itself back.
 */
#include "board/effects/lightning_poly_effect.hpp"

void LightningPolyEffect::Init(std::vector<engine::Vec3> aPolyPoints, float duration,
                               std::function<void(LightningPolyEffect*)> destroyAction,
                               float aLengthThredshold) {
    _polyPoints = std::move(aPolyPoints);
    DestroyAction = std::move(destroyAction);
    Restart(duration, aLengthThredshold);
}

void LightningPolyEffect::onEnable() {
    _elapsed = 0;
    std::vector<engine::Vec2> one;
    if (!_polyPoints.empty()) one.push_back(_polyPoints[0].xy());
    Show(std::move(one));
}

void LightningPolyEffect::update() {
    // An outline with no points ends at once, which keeps the first-corner reads below in range.
    if (Expired() || _polyPoints.empty()) {
        std::vector<engine::Vec2> one;
        if (!_polyPoints.empty()) one.push_back(_polyPoints[0].xy());
        Show(std::move(one));
        if (DestroyAction)
            DestroyAction(this);
        else
            setEnabled(false);
        return;
    }
    std::vector<engine::Vec2> points{_polyPoints[0].xy()};
    size_t n = _polyPoints.size();
    for (size_t i = 0; i < n; ++i) {
        // The modulo closes the ring: with 4 corners, the last edge runs from corner 3 to corner
        // 0.
        engine::Vec2 a = _polyPoints[i].xy(), b = _polyPoints[(i + 1) % n].xy();
        if ((b - a).length() <= _lengthThredshold) continue;
        // Starting from the edge's own corner keeps one edge's scatter from carrying into the
        // next.
        AppendSteps(points, a, b);
    }
    points.push_back(_polyPoints[0].xy());
    Show(std::move(points));
    Tick();
}
