#pragma once
#include <array>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/event_system.hpp"

class GameManagerPort;

// Who takes the volley a release fires: play's controller. Unset, the shot goes nowhere.
class AimFirePort {
public:
    virtual ~AimFirePort() = default;
    virtual void OnFireShooting(engine::Vec2 dir) = 0;
};

// Turns a drag on the play area into the direction of the next volley: while the finger is down it
// draws the aim line to the wall, a ghost ball there and a short reflected line; the release fires
// once, and a drag below the board cancels. Armed by Init() whenever the world is ready.
class BallDragController : public engine::Component,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
public:
    static constexpr float kSPointLerpTime = 0.334f;
    static constexpr float kClampAngle = 85.0f;      // degrees from straight up
    static constexpr float kCancelWorldY = -5.0f;    // below this the aim is dropped
    static constexpr uint32_t kWallMask = 1u << 10;  // side and top walls only
    static constexpr float kCastDistance = 9999.0f;

    engine::Ref<engine::SpriteRenderer> RelfectBallSprRenderer;
    // 0: the aim line, 1: the reflected line; points relative to the launch point.
    std::vector<engine::Ref<engine::LineRenderer>> TheLineRenderers;
    engine::Ref<engine::LineRenderer> IntroHelpLineRenderer;
    // The launch-point marker; the aim starts there.
    engine::Ref<engine::GameObject> FirstBallIndicTrans;
    // Where the selected ball's size is read at Init (none: a ball of size 24).
    GameManagerPort* TheGameManager = nullptr;
    AimFirePort* FirePort = nullptr;  // not owned
    engine::Vec3 Direction;
    bool IsBegin = false;

    bool IsFired() const { return _isFired; }
    float BallRadius() const { return _ballRadius; }
    engine::Vec2 SmoothedPoint() const { return _intermediateValueBuf; }

    void Init();
    // A press and a release at a layout position (pointer events of the play area, or the tutorial).
    void OnPointerDown(engine::Vec2 layoutPoint, int pointerId = 0);
    void OnPointerUp();
    void ForceCancel();
    void EnableDotLine(bool enable);
    // Points the aim from the launch point toward a world point.
    void UpdateIndicator(engine::Vec2 worldPos);
    static engine::Vec2 lowPassFilter(engine::Vec2 targetValue, engine::Vec2& intermediateValueBuf,
                                      float factor, bool init);

    void onPointerDown(engine::ui::PointerEventData& e) override { OnPointerDown(e.position, e.pointerId); }
    void onPointerUp(engine::ui::PointerEventData&) override { OnPointerUp(); }
    void awake() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Vec2 LaunchPoint() const;
    bool ToWorld(engine::Vec2 layout, engine::Vec2& world) const;

    engine::Ref<engine::GameObject> _relfectBallTrans;
    bool _isFired = true;
    std::array<engine::RaycastHit2D, 16> _castHitCache{};
    float _ballRadius = 0.12f;
    engine::Vec2 _lastRawPoint;
    engine::Vec2 _intermediateValueBuf;
    int _pointerId = 0;
};
