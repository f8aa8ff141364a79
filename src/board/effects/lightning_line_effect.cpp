/*
 * Redraws a jagged line between two points each frame until its time runs out, then collapses it
 * to the start point and hands itself back.
 */
#include "board/effects/lightning_line_effect.hpp"

void LightningLineEffect::Init(engine::Vec3 fromPoint, engine::Vec3 targetPoint, float duration,
                               std::function<void(LightningLineEffect*)> destroyAction,
                               float aLengthThredshold) {
    _fromPoint = fromPoint;
    _targetPoint = targetPoint;
    DestroyAction = std::move(destroyAction);
    Restart(duration, aLengthThredshold);
}

void LightningLineEffect::onEnable() {
    _elapsed = 0;
    Show({_fromPoint.xy()});
}

void LightningLineEffect::update() {
    if (Expired()) {
        Show({_fromPoint.xy()});
        if (DestroyAction)
            DestroyAction(this);
        else
            setEnabled(false);
        return;
    }
    _targetPoint.z = _fromPoint.z;
    std::vector<engine::Vec2> points{_fromPoint.xy()};
    AppendSteps(points, _fromPoint.xy(), _targetPoint.xy());
    // The walk ends near the target, rarely on it, so the exact end is added.
    points.push_back(_targetPoint.xy());
    Show(std::move(points));
    // Counted after drawing, so even a duration of 0 shows one bolt.
    Tick();
}
