/*
 * Turns a press and drag into a launch direction and draws the predicted path up to the first wall
 * and its bounce. A press stores the pointer id and aims at once; while it is held, update()
 * smooths that pointer's position and re-aims through UpdateIndicator, and the release hands
 * Direction to FirePort. IsBegin marks a drag in progress and _isFired a shot already sent, which
 * blocks new presses until Init or ForceCancel clears it. Dragging below kCancelWorldY drops the
 * aim without firing.
 */
#include "board/ball_drag_controller.hpp"

#include <cmath>

#include "board/game_manager_port.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/camera.hpp"

namespace {
constexpr float kDefaultBallSize = 24.0f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

void BallDragController::awake() {
    if (RelfectBallSprRenderer) _relfectBallTrans = RelfectBallSprRenderer->gameObject();
    EnableDotLine(false);
}

void BallDragController::Init() {
    _isFired = false;
    float size = TheGameManager ? TheGameManager->PlayState().SelectedBallData.Size : kDefaultBallSize;
    if (size <= 0) size = kDefaultBallSize;
    // Size is a diameter in hundredths of a world unit: 24 gives a radius of 0.12 and a sprite
    // 0.24 wide. The same radius is used for the wall cast, so the preview matches the drawn ball.
    _ballRadius = size / 200.0f;
    if (RelfectBallSprRenderer) RelfectBallSprRenderer->size = {2 * _ballRadius, 2 * _ballRadius};
}

engine::Vec2 BallDragController::lowPassFilter(engine::Vec2 targetValue, engine::Vec2& intermediateValueBuf,
                                               float factor, bool init) {
    if (init) intermediateValueBuf = targetValue;
    // Moves the buffer a fraction of the way to the target: with factor 0.25, a buffer at 0 and a
    // target of 8 give 2, then 3.5. With `init` the buffer starts on the target, so nothing lags.
    intermediateValueBuf = intermediateValueBuf * (1 - factor) + targetValue * factor;
    return intermediateValueBuf;
}

engine::Vec2 BallDragController::LaunchPoint() const {
    if (FirstBallIndicTrans) return FirstBallIndicTrans->transform().position().xy();
    return transform().position().xy();
}

bool BallDragController::ToWorld(engine::Vec2 layout, engine::Vec2& world) const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    world = cam->layoutToWorld(layout);
    return true;
}

void BallDragController::OnPointerDown(engine::Vec2 layoutPoint, int pointerId) {
    if (_isFired) return;
    IsBegin = true;
    _pointerId = pointerId;
    _lastRawPoint = layoutPoint;
    // Seeds the filter with the press, so the aim does not slide in from where the previous drag
    // ended.
    _intermediateValueBuf = layoutPoint;
    // Aim at the press itself, so a tap released within the frame fires toward it.
    engine::Vec2 world;
    if (ToWorld(layoutPoint, world)) {
        if (world.y < kCancelWorldY) {
            ForceCancel();
            return;
        }
        UpdateIndicator(world);
    }
    // Shown a frame later, and only if that press is still being aimed.
    engine::callNextFrame(gameObject(), [this] {
        if (IsBegin && !_isFired) EnableDotLine(true);
    });
}

void BallDragController::OnPointerUp() {
    if (_isFired || !IsBegin) return;
    IsBegin = false;
    EnableDotLine(false);
    if (Direction.xy().length() < 1e-6f) return;  // nothing aimed: no shot the world could launch
    _isFired = true;
    if (FirePort) FirePort->OnFireShooting({Direction.x, Direction.y});
}

void BallDragController::ForceCancel() {
    IsBegin = false;
    _isFired = false;
    EnableDotLine(false);
    // Init waits a frame, but the flags and lines are cleared right away, so the pending call from
    // OnPointerDown finds IsBegin false and shows nothing.
    engine::callNextFrame(gameObject(), [this] { Init(); });
}

void BallDragController::EnableDotLine(bool enable) {
    if (RelfectBallSprRenderer) RelfectBallSprRenderer->setEnabled(enable);
    for (auto& l : TheLineRenderers)
        if (l) l->setEnabled(enable);
}

void BallDragController::update() {
    if (!IsBegin || _isFired) return;
    const auto& held = engine::Engine::get().input().held();
    // If the pointer is no longer among the held ones, the last known point stays and the filter
    // keeps closing in on it.
    for (const auto& h : held)
        if (h.id == _pointerId) _lastRawPoint = h.position;
    lowPassFilter(_lastRawPoint, _intermediateValueBuf, kSPointLerpTime, false);
    engine::Vec2 world;
    if (!ToWorld(_intermediateValueBuf, world)) return;
    if (world.y < kCancelWorldY) {
        ForceCancel();
        return;
    }
    UpdateIndicator(world);
}

void BallDragController::UpdateIndicator(engine::Vec2 worldPos) {
    engine::Vec2 o = LaunchPoint();
    engine::Vec2 d = worldPos - o;
    if (d.length() < 1e-6f) {
        if (Direction.xy().length() > 1e-6f) return;  // on the launch point: the aim stays
        d = {0, 1};
    }
    d = d.normalized();
    // Angle away from straight up, in degrees: 0 is up, 90 is sideways. The clamp keeps rounding
    // from pushing d.y past 1, where acos gives NaN.
    float fromUp = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / kDegToRad;
    if (fromUp >= kClampAngle) {
        float s = std::sin(kClampAngle * kDegToRad), c = std::cos(kClampAngle * kDegToRad);
        // Too flat or downward aims snap to the limit on the side they point to; with x at exactly
        // 0, that is the right.
        d = d.x < 0 ? engine::Vec2{-s, c} : engine::Vec2{s, c};
    }
    // Stored before the cast, so the shot follows the current aim even when no wall is hit and the
    // lines stay as they were.
    Direction = {d.x, d.y, 0};
    // Only the nearest wall is drawn to.
    int n = engine::Physics2D::get().circleCast(o, _ballRadius, d, kCastDistance, kWallMask,
                                                std::span(_castHitCache).first(1));
    if (n <= 0) return;  // no wall in sight: the lines keep their last shape
    const auto& hit = _castHitCache[0];
    engine::Vec2 c = hit.centroid;
    engine::Vec2 nrm = hit.normal;
    // Mirrors the aim at the wall: d = (0.6, 0.8) against normal (-1, 0) has dot -0.6 and gives
    // (-0.6, 0.8).
    engine::Vec2 r = (d - nrm * (2 * engine::Vec2::dot(d, nrm))).normalized();
    float len = (c - o).length();
    if (!TheLineRenderers.empty() && TheLineRenderers[0]) {
        auto* l = TheLineRenderers[0].get();
        l->useWorldSpace = false;
        l->transform().setPosition({o, 0});
        // Points are relative to the launch point, where the line's transform was just placed. The
        // last one is the ball's centre at contact, so the line stops one radius short of the
        // wall.
        l->setPositions({{0, 0}, d * (len * 0.5f), d * len});
    }
    if (TheLineRenderers.size() > 1 && TheLineRenderers[1]) {
        auto* l = TheLineRenderers[1].get();
        l->useWorldSpace = false;
        l->transform().setPosition({o, 0});
        engine::Vec2 co = c - o;
        l->setPositions({co, co + r, co + r * 2});
    }
    // Covers a renderer assigned after awake() had already looked for it.
    if (!_relfectBallTrans && RelfectBallSprRenderer)
        _relfectBallTrans = RelfectBallSprRenderer->gameObject();
    if (_relfectBallTrans) _relfectBallTrans->transform().setPosition({c, 0});
}

void BallDragController::visitFields(engine::FieldVisitor& v) {
    v.field("RelfectBallSprRenderer", RelfectBallSprRenderer);
    v.field("TheLineRenderers", TheLineRenderers);
    v.field("IntroHelpLineRenderer", IntroHelpLineRenderer);
    v.field("FirstBallIndicTrans", FirstBallIndicTrans);
}
