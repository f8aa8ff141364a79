#pragma once
#include <array>
#include <vector>

#include "board/board_records.hpp"
#include "engine/core/behaviour_tree.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"

class KLWorld;
class ObjectBrick;

// One ball of a volley: looks ahead with a circle cast, flies to the contact, and there reflects,
// passes through, is fanned upward or warped as the struck brick answers; returns at the bottom.
class ObjectBall : public engine::Component {
public:
    enum class State { Ready = 0, Shooting = 1, Return = 2, Gather = 3 };

    // A ball's step within one tick stays below this, so it never jumps a brick at high time scales.
    static constexpr float kMaxStepDistance = 0.25f;
    static constexpr float kCastDistance = 9999.0f;
    // Hits a look ahead collects first; the first or second nearly always decides, and a cast that
    // stops at them walks few cells.
    static constexpr size_t kFewHits = 2;
    // Looks restarted from a wedge within one cast before the ball is recalled.
    static constexpr int kMaxWedgeRestarts = 2;
    static constexpr float kImpactPolyDuration = 0.08f;
    static constexpr float kImpactPolyThreshold = 0.4f;

    engine::Ref<engine::SpriteRenderer> TheRenderer;
    std::vector<engine::Ref<engine::ParticleSystem>> EffImpacts;
    int AttackPoint = 1;
    float Radius = 0.12f;
    engine::Vec2 ReflectDir;
    engine::Vec2 Direction;
    float Speed = 0;
    engine::Vec2 MoveTargetPoint;
    float ReturnVelocity = 0;
    State TheState = State::Ready;
    BallData TheBallData;
    float RotateVelocity = 0;
    bool IsImpactBallState = false;
    bool BeganImpactBall = false;
    engine::Color BallColor = engine::Color::white();
    struct ShootingParam {
        int64_t LastEnterShootingFrameCount = 0;
    } TheBTShootingParam;

    void SetWorld(KLWorld* world) { world_ = world; }
    KLWorld* World() const { return world_; }

    void Init(float aSpeed, const BallData& aBallData);
    void Shooting(engine::Vec2 initDir);
    void ChangeGatherState();
    void ChangeReadyState();
    void ChangeReturnState();
    void ChangeState(State s) { TheState = s; }
    void ActivateImpactBall(bool isActive);
    void CastBricks(bool needStuckCalc);
    void OnEnterWarpItem();
    // The impact ball's lightning ring round the brick covering a cell (nothing when the cell is empty).
    void DoLightningPolyEff(int gridX, int gridY);

    // The collider of the pending contact (none once its object is gone).
    engine::Collider2D* LastHitCollider() const { return _lastHitCollider.get(); }

    void awake() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    // The behaviour every ball runs (built once).
    static const engine::bt::NodePtr& Tree();
    engine::bt::Status actShooting(float dt);
    engine::bt::Status actReturn(float dt, bool gather);
    void Reflect(float step);
    // Moves along Direction by up to `distance` but never past the pending contact, so a ball that was
    // just turned or let through is never carried into the next collider before its look ahead sees it.
    void AdvanceToContact(float distance);
    // An impact ball's hit also strikes the non-item bricks around the struck one, each with a ring.
    void StrikeNeighbours(ObjectBrick* struck);
    void Finish();
    engine::Ref<engine::GameObject> trail_;
    std::string trailName_;
    engine::Vec2 pos2() const;
    // Swaps in the selected ball's trail when it changed; it emits only while the ball flies.
    void UpdateTrail(const BallData& selected);
    void SetTrailEmitting(bool on);
    void setPos(engine::Vec2 p);
    void setAlpha(float a);
    // Picks the hit of the look ahead; -1 when none is usable. At a wedge it turns the ball along the
    // bisector and asks for a new look (restarted).
    int ChooseHit(int n, bool needStuckCalc, bool& restarted);
    // Casts ahead and chooses, collecting a few hits first and all only when those few did not decide.
    int Look(engine::Vec2 origin, bool needStuckCalc, bool& restarted);
    // Makes the chosen hit the ball's next contact and works out how it leaves it.
    void TakeHit(const engine::RaycastHit2D& h);

    KLWorld* world_ = nullptr;
    // One root per tree type (the main one): the tree every ball shares, from Init on.
    std::vector<engine::bt::NodePtr> BTreeRoots{nullptr};
    engine::Ref<engine::Collider2D> _lastHitCollider;
    bool hadLastHit_ = false;  // a collider was remembered (it may have been destroyed since)
    std::array<engine::RaycastHit2D, 16> _castHitCache{};
    engine::RaycastHit2D chosen_{};
    int failedCasts_ = 0;
};
