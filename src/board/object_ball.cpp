/*
 * Runs a ball through its volley: ready, shooting, then return or gather, and back to the pool.
 * While shooting, the ball flies towards a contact chosen in advance: CastBricks finds it, TakeHit
 * stores the target and the outgoing direction, and actShooting acts on it once a step would reach
 * it. Each change of direction or position in flight therefore has to be followed by a new
 * CastBricks, or the ball would head for a stale target. Finish ends both ways home and reports
 * the ball to the manager.
 */
#include "board/object_ball.hpp"

#include <algorithm>
#include <cmath>

#include "board/effects/lightning_poly_effect.hpp"
#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "engine/content/library.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "foundation/selector.hpp"

using engine::Vec2;
using engine::bt::Status;

void ObjectBall::visitFields(engine::FieldVisitor& v) {
    v.field("TheRenderer", TheRenderer);
    v.field("EffImpacts", EffImpacts);
}

void ObjectBall::awake() {
    if (TheRenderer) {
        // Keeps the colour set on the renderer, which Shooting restores at full alpha after the
        // fade of an earlier return.
        BallColor = TheRenderer->color;
        TheRenderer->setEnabled(false);
    }
}

Vec2 ObjectBall::pos2() const {
    // position().xy() without the world z, which a ball never needs; read several times a tick.
    return transform().localToWorld().apply({0, 0});
}
void ObjectBall::setPos(Vec2 p) {
    transform().setPosition({p, 0});
}

void ObjectBall::setAlpha(float a) {
    if (TheRenderer) TheRenderer->color.a = a;
}

// Switching on only sets the flag; the effects start later, in actShooting. Switching off stops
// them at once and lets the next volley start them again.
void ObjectBall::ActivateImpactBall(bool isActive) {
    IsImpactBallState = isActive;
    if (!isActive) {
        BeganImpactBall = false;
        for (auto& e : EffImpacts)
            if (e) e->stop(true);
    }
}

void ObjectBall::Init(float aSpeed, const BallData& aBallData) {
    ActivateImpactBall(false);
    TheBallData = aBallData;
    Speed = aSpeed;
    BeganImpactBall = false;
    // Size is a diameter at 100 pixels to a unit, so 24 gives a radius of 0.12, which is also the
    // fallback for a size of zero or less. The radius comes from this ball's own data, while the
    // sprite below follows the selected ball.
    Radius = TheBallData.Size / 200.0f;
    if (Radius <= 0) Radius = 0.12f;
    failedCasts_ = 0;
    BTreeRoots[0] = Tree();
    ChangeReadyState();
    if (TheRenderer && world_) {
        const BallData& selected = world_->Play().SelectedBallData;
        std::string s = world_->Content().BallSprite(selected.SpritePath.value_or(""));
        if (!s.empty()) TheRenderer->sprite = std::move(s);
        // Skins differ in size (table pixels of the 720-wide layout, 100 to a unit).
        if (selected.Size > 0) TheRenderer->size = {selected.Size / 100.0f, selected.Size / 100.0f};
        TheRenderer->transform().setLocalRotation(0);
        UpdateTrail(selected);
    }
}

void ObjectBall::UpdateTrail(const BallData& selected) {
    std::string name =
        world_ ? world_->Content().BallTrail(selected.ParticlePath.value_or("")) : std::string();
    // Rebuilds the trail when its name changes, and also when a name is set but no trail exists,
    // so a template that failed to load is tried again at the next Init.
    if (name != trailName_ || (!trail_ && !name.empty())) {
        if (trail_) engine::destroy(trail_.get());
        trail_ = {};
        trailName_ = name;
        if (!name.empty()) {
            auto* t = engine::content::Library::shared().instantiate(name, gameObject());
            if (t) {
                t->transform().setLocalPosition({0, 0, 0});
                trail_ = t;
            } else {
                engine::logError("ObjectBall: no trail template ", name);
            }
        }
    }
    SetTrailEmitting(TheState == State::Shooting);
}

void ObjectBall::SetTrailEmitting(bool on) {
    if (!trail_) return;
    std::vector<engine::ParticleSystem*> systems;
    trail_->getComponentsInChildren(systems, true);
    for (auto* p : systems)
        p->emissionEnabled = on;
}

const engine::bt::NodePtr& ObjectBall::Tree() {
    // One tree for every ball, the ball given in the tick's data: a volley of a thousand balls walks the
    // same few nodes, which stay in cache, instead of a tree of its own per ball.
    using engine::bt::Builder;
    using engine::bt::TimeData;
    // Built at the first call and shared, so it must hold no state of a single ball. Each state's
    // act returns Failure, which makes the selector go on to the later states: a ball that turns
    // to Return in its shooting step can make its first return move in the same tick.
    static const engine::bt::NodePtr tree = [] {
        auto is = [](State s) { return [s](TimeData t) { return t.subjectAs<ObjectBall>().TheState == s; }; };
        return Builder()
            .sequence("ball")
            .action("root", [](TimeData) { return Status::Success; })
            .selector("states")
            .sequence("ready")
            .condition("is", is(State::Ready))
            .action("act", [](TimeData) { return Status::Failure; })
            .end()
            .sequence("shooting")
            .condition("is", is(State::Shooting))
            .action("act", [](TimeData t) { return t.subjectAs<ObjectBall>().actShooting(t.deltaTime); })
            .end()
            .sequence("return")
            .condition("is", is(State::Return))
            .action("act", [](TimeData t) { return t.subjectAs<ObjectBall>().actReturn(t.deltaTime, false); })
            .end()
            .sequence("gather")
            .condition("is", is(State::Gather))
            .action("act", [](TimeData t) { return t.subjectAs<ObjectBall>().actReturn(t.deltaTime, true); })
            .end()
            .end()
            .end()
            .build();
    }();
    return tree;
}

void ObjectBall::update() {
    const auto& root = BTreeRoots[0];
    if (!root) return;
    float dt = engine::Time::deltaTime();
    // A shooting ball moves in steps short enough never to jump a brick, whatever the time scale.
    int steps = 1;
    // A move of 2.5 times the limit is split into 3 equal ticks; a frame runs at most 64.
    if (TheState == State::Shooting && Speed * dt > kMaxStepDistance)
        steps = std::min(64, static_cast<int>(std::ceil(Speed * dt / kMaxStepDistance)));
    engine::bt::TimeData t{dt / static_cast<float>(steps), this};
    for (int i = 0; i < steps; ++i) {
        root->tick(t);
        // The remaining steps were sized for shooting, and a ball that has finished may already be
        // back in the pool.
        if (TheState != State::Shooting) break;
    }
}

void ObjectBall::ChangeReadyState() {
    _lastHitCollider.reset();
    if (TheRenderer) TheRenderer->setEnabled(false);
    ActivateImpactBall(false);
    TheState = State::Ready;
    SetTrailEmitting(false);
}

// The state is set before CastBricks because that call may recall the ball; set afterwards,
// Shooting would overwrite Gather. The stored frame number times both the start of the impact
// effects and the moment from which the return bound counts.
void ObjectBall::Shooting(Vec2 initDir) {
    Direction = initDir.normalized();
    if (TheRenderer) {
        TheRenderer->setEnabled(true);
        engine::Color c = BallColor;
        c.a = 1;
        TheRenderer->color = c;
    }
    TheBTShootingParam.LastEnterShootingFrameCount = static_cast<int64_t>(engine::Time::frameCount());
    SetTrailEmitting(true);
    if (world_ && world_->Play().ImpactBallState) IsImpactBallState = true;
    TheState = State::Shooting;
    CastBricks(false);
}

// Returns the index of the hit to fly to, or -1. With needStuckCalc it takes the first hit at a
// distance above 0, passing over everything the ball already touches. When it sets restarted it
// has also changed the direction and position, so the hits in the cache no longer apply and the
// caller must cast again.
int ObjectBall::ChooseHit(int n, bool needStuckCalc, bool& restarted) {
    restarted = false;
    engine::Collider2D* remembered = _lastHitCollider.get();
    for (int i = 0; i < n; ++i) {
        const auto& h = _castHitCache[static_cast<size_t>(i)];
        if (needStuckCalc) {
            if (h.distance > 0) return i;
            continue;
        }
        if (h.collider == remembered) continue;
        // A surface the ball touches and is moving away from (a wall just left, when the remembered
        // collider has gone) is no contact.
        if (h.distance <= 0 && Vec2::dot(h.normal, Direction) > 0) continue;
        // The previous hit may be one skipped above, such as the wall just left, so a brick
        // touching the ball at that same place still forms a wedge. Normals (1, 0) and (0, 1) give
        // the direction (0.707, 0.707).
        if (i > 0 && h.centroid == _castHitCache[static_cast<size_t>(i - 1)].centroid) {
            // Touching two colliders at one point (a wedge): leave along the bisector of the normals.
            const auto& prev = _castHitCache[static_cast<size_t>(i - 1)];
            Direction = (h.normal + prev.normal).normalized();
            setPos(h.centroid);
            restarted = true;
            return -1;
        }
        return i;
    }
    return -1;
}

// Tries a short cast first and repeats it with the full buffer only if the short one was filled
// without a choice. The short buffer is the front of _castHitCache, so the returned index is valid
// there in either case.
int ObjectBall::Look(Vec2 origin, bool needStuckCalc, bool& restarted) {
    auto& physics = engine::Physics2D::get();
    const uint32_t mask = static_cast<uint32_t>(Constant::CastBrickLayerMask);
    // The choice at hit i reads hits 0..i only, and a cast's first hits are the same whatever its
    // buffer holds: the few decide as all would.
    const std::span<engine::RaycastHit2D> few = std::span(_castHitCache).first(kFewHits);
    int n = physics.circleCast(origin, Radius, Direction, kCastDistance, mask, few);
    int idx = ChooseHit(n, needStuckCalc, restarted);
    if (idx >= 0 || restarted || n < static_cast<int>(kFewHits)) return idx;
    n = physics.circleCast(origin, Radius, Direction, kCastDistance, mask, _castHitCache);
    return ChooseHit(n, needStuckCalc, restarted);
}

void ObjectBall::CastBricks(bool needStuckCalc) {
    // A wedge restarts the look from its point along the bisector; a ball pinched where that bisector
    // finds the same wedge again would restart for ever, so the restarts are bounded like the misses.
    for (int wedge = 0; wedge <= kMaxWedgeRestarts; ++wedge) {
        bool restarted = false;
        for (int attempt = 0; attempt < 2 && !restarted; ++attempt) {
            // A cast needs a direction, so a vanishing one is replaced by straight up.
            if (std::fabs(Direction.x) < 1e-6f && std::fabs(Direction.y) < 1e-6f) Direction = {0, 1};
            Vec2 origin = pos2();
            int idx = Look(origin, needStuckCalc, restarted);
            if (restarted) break;
            if (idx >= 0) {
                TakeHit(_castHitCache[static_cast<size_t>(idx)]);
                return;
            }
            engine::logError("ball at (", origin.x, ", ", origin.y, ") dir (", Direction.x, ", ", Direction.y,
                             ")\n'-1 == foundHitIndex'");
            // The second attempt forgets the remembered collider and drops the stuck rule, so
            // surfaces that were passed over can be chosen.
            _lastHitCollider.reset();
            needStuckCalc = false;
        }
        if (!restarted) break;
        if (wedge == kMaxWedgeRestarts)
            engine::logWarning("ball pinched in a wedge at (", pos2().x, ", ", pos2().y, "): recalled");
        // After a wedge the ball touches both surfaces at distance 0, so the next look accepts
        // only hits farther away.
        needStuckCalc = true;
    }
    // Nothing to fly to even after the retries: recall the ball so the volley still ends.
    ChangeGatherState();
}

// Only plans the bounce: the ball keeps its present Direction until Reflect applies ReflectDir at
// the contact.
void ObjectBall::TakeHit(const engine::RaycastHit2D& h) {
    _lastHitCollider = h.collider;
    MoveTargetPoint = h.centroid;
    ReflectDir = Vec2::reflect(Direction, h.normal).normalized();
    int layer = h.collider->gameObject()->layer();
    bool randomBall = TheBallData.TheBallReflectType == BallReflectType::Random;
    if (!randomBall || layer == Constant::LayerSideUpBound) {
        // The sign depends on which side of the normal the reflection lies, so mirrored bounces
        // are turned in mirrored ways. For the normal (0, 1), a reflection of (-0.6, 0.8) gives c
        // = 0.6 and the positive angle, and (0.6, 0.8) gives -0.6 and the negative one.
        float c = Vec2::cross(h.normal, ReflectDir);
        ReflectDir =
            ReflectDir.rotated(c >= 0 ? Constant::ReflectThresholdsAngle : -Constant::ReflectThresholdsAngle);
    } else {
        float angle = world_ ? world_->TheBTBallShootingParam.ReflectRandomAngle : 0.0f;
        ReflectDir = ReflectDir.rotated(angle);
    }
    // Signed angle from up to the normal: its sign is that of -normal.x.
    RotateVelocity = -h.normal.x >= 0 ? Constant::ReflectRotateVelocity : -Constant::ReflectRotateVelocity;
    failedCasts_ = 0;
}

Status ObjectBall::actShooting(float dt) {
    // The effects start exactly one frame after the launch; BeganImpactBall keeps further steps in
    // that frame from starting them again.
    if (IsImpactBallState && !BeganImpactBall &&
        static_cast<int64_t>(engine::Time::frameCount()) ==
            TheBTShootingParam.LastEnterShootingFrameCount + 1) {
        BeganImpactBall = true;
        for (auto& e : EffImpacts)
            if (e) e->play();
    }
    if (TheRenderer) {
        auto& tr = TheRenderer->transform();
        tr.setLocalRotation(tr.localRotation() + RotateVelocity * dt);
    }
    float step = Speed * dt;
    Vec2 at = pos2();
    Vec2 next = at + Direction * step;
    Vec2 toTarget = (MoveTargetPoint - at).normalized();
    // Checks whether the target is still ahead after the step. With the target 0.3 away, a step of
    // 0.2 keeps it ahead and the ball simply moves, while a step of 0.4 leaves it behind and the
    // contact is handled below.
    if (Vec2::dot((MoveTargetPoint - next).normalized(), toTarget) > 0) {
        setPos(next);
        return Status::Failure;
    }
    engine::Collider2D* c = _lastHitCollider.get();
    // The contact is gone (its brick broke or was collected since the look ahead): look again first, then
    // fly on no further than what that look finds.
    if (!c || !c->inWorld()) {
        CastBricks(false);
        AdvanceToContact(step);
        return Status::Failure;
    }
    int layer = c->gameObject()->layer();
    int64_t frame = static_cast<int64_t>(engine::Time::frameCount());
    // A ball launched in frame 100 can return from frame 106 on; until then touching this bound
    // does not end its flight.
    if (layer == Constant::LayerReturnBound && frame > TheBTShootingParam.LastEnterShootingFrameCount + 5) {
        ChangeReturnState();
        return Status::Failure;
    }
    ObjectBrick* brick = c->gameObject()->getComponent<ObjectBrick>();
    if (brick && c->enabled()) {
        // Only the struck brick's answer decides how the ball goes on; a contact not handled in
        // this block ends in the reflection below.
        BallContact contact = brick->OnTriggerBall(this);
        if (IsImpactBallState) StrikeNeighbours(brick);
        if (contact == BallContact::Warp) {
            OnEnterWarpItem();
            return Status::Failure;
        }
        if (contact == BallContact::FanUp) {
            Direction = Vec2{0, 1}.rotated(
                Selector::RandomRange(-Constant::BrickFanUpAngleRange, Constant::BrickFanUpAngleRange));
            setPos(MoveTargetPoint);
            CastBricks(false);
            return Status::Failure;
        }
        if (contact == BallContact::PassThrough) {
            // The unused part of the step is carried past the brick: a step of 0.5 with the
            // contact 0.2 away leaves 0.3. The brick stays in _lastHitCollider, so the next look
            // skips it and the ball flies on through.
            float rest = std::max(step - (MoveTargetPoint - at).length(), 0.0f);
            setPos(MoveTargetPoint);
            CastBricks(false);
            AdvanceToContact(rest);
            return Status::Failure;
        }
    } else if (layer == Constant::LayerItemIronBlock) {
        if (world_) world_->PlaySFX(Constant::AudEffID_BrickIron);
    }
    Reflect(step);
    return Status::Failure;
}

void ObjectBall::StrikeNeighbours(ObjectBrick* struck) {
    if (!world_ || !struck) return;
    int gx = struck->HorzIndex, gy = struck->VertIndex;
    std::vector<int> cells;
    world_->GetNearBrickGrid(gx, gy, 1, false, 0, cells);
    DoLightningPolyEff(gx, gy);
    for (int key : cells) {
        // A key holds the column above the low 16 bits and the row in them: 196613 is 3 * 65536 +
        // 5, so x is 3 and y is 5.
        int x = key >> 16, y = key & 0xFFFF;
        ObjectBrick* b = world_->BrickAt(x, y);
        if (!b) continue;  // broken by an earlier strike of this same hit
        // The neighbour's answer is ignored, so it cannot redirect the ball.
        b->OnTriggerBall(this);
        DoLightningPolyEff(x, y);
    }
}

void ObjectBall::DoLightningPolyEff(int gridX, int gridY) {
    if (!world_) return;
    ObjectBrick* b = world_->BrickAt(gridX, gridY);
    engine::Collider2D* c = b ? b->TheCollider.get() : nullptr;
    if (!c) return;
    std::vector<engine::Vec3> points;
    engine::Vec2 at = c->transform().position().xy();
    if (dynamic_cast<engine::BoxCollider2D*>(c)) {
        engine::Bounds2D r = c->bounds();
        // The first corner is repeated at the end to close the outline.
        for (Vec2 p : {r.min, Vec2{r.min.x, r.max.y}, r.max, Vec2{r.max.x, r.min.y}, r.min})
            points.emplace_back(p, 0);
    } else if (auto* poly = dynamic_cast<engine::PolygonCollider2D*>(c)) {
        for (Vec2 p : poly->points)
            points.emplace_back(p + at, 0);
    } else if (auto* edge = dynamic_cast<engine::EdgeCollider2D*>(c)) {
        // A sample of a long edge path is enough for the ring's shape.
        for (size_t i = 0; i < edge->points.size() && i <= 55; i += 11)
            points.emplace_back(edge->points[i] + at, 0);
        // Adds the end of the path, which the stride of 11 may miss: 30 points give the indices 0,
        // 11, 22 and 29.
        if (!edge->points.empty()) points.emplace_back(edge->points.back() + at, 0);
    }
    if (points.empty()) return;
    engine::ObjectPool* pool = world_->Scene().EffectPools.get(BoardEffectPool::EffThunderPoly);
    if (!pool) return;
    engine::GameObject* obj = pool->take({0, 0, 0}, 0, nullptr);
    if (!obj) return;
    auto* fx = obj->getComponent<LightningPolyEffect>();
    if (!fx) {
        pool->giveBack(obj);
        return;
    }
    // The effect hands its object back through this callback. It captures the pool by pointer, so
    // the pool has to outlive the effect.
    fx->Init(
        std::move(points), kImpactPolyDuration,
        [pool](LightningPolyEffect* e) { pool->giveBack(e->gameObject()); }, kImpactPolyThreshold);
}

void ObjectBall::Reflect(float step) {
    // Measured before setPos moves the ball to the contact, where the distance would be zero and
    // the whole step would count as left over.
    float rest = std::max(step - (MoveTargetPoint - pos2()).length(), 0.0f);
    Direction = ReflectDir;
    setPos(MoveTargetPoint);
    CastBricks(false);
    AdvanceToContact(rest);
}

void ObjectBall::AdvanceToContact(float distance) {
    // CastBricks may just have recalled the ball, and then MoveTargetPoint is the return point and
    // no contact.
    if (TheState != State::Shooting || distance <= 0) return;
    Vec2 at = pos2();
    if (distance >= (MoveTargetPoint - at).length())
        setPos(MoveTargetPoint);  // the contact itself is taken in the next tick
    else
        setPos(at + Direction * distance);
}

void ObjectBall::OnEnterWarpItem() {
    ObjectBrick* exit = world_ ? world_->TheBTStageAppearanceParam.WarpExitBrickInst.get() : nullptr;
    if (!exit) return;
    setPos(exit->transform().position().xy());
    Direction = Direction.rotated(Constant::ReflectThresholdsAngle);
    CastBricks(false);
}

void ObjectBall::ChangeReturnState() {
    if (!world_) return;
    auto& play = world_->Play();
    // The first ball back sets the meeting point: its own x, clamped, at the height of the start
    // point. It finishes without flying there, while later balls travel to the stored point.
    if (world_->TheBTBallShootingParam.BallReturnCount == 0) {
        float x = std::clamp(pos2().x, -Constant::ReturnBallClampOffsetX, Constant::ReturnBallClampOffsetX);
        play.BallReturnPoint = {x, play.BallStartPoint.y};
        if (auto* marker = world_->Scene().FirstBallIndicTrans.get())
            marker->transform().setPosition({play.BallReturnPoint, 0});
        Finish();
        return;
    }
    MoveTargetPoint = play.BallReturnPoint;
    Direction = (MoveTargetPoint - pos2()).normalized();
    ReturnVelocity = Speed;
    TheState = State::Return;
}

void ObjectBall::ChangeGatherState() {
    if (world_) MoveTargetPoint = world_->Play().BallReturnPoint;
    Direction = (MoveTargetPoint - pos2()).normalized();
    // A gathered ball starts from rest and is sped up in actReturn, unlike a returning one, which
    // begins at its shooting speed.
    ReturnVelocity = 0;
    TheState = State::Gather;
}

Status ObjectBall::actReturn(float dt, bool gather) {
    Vec2 at = pos2();
    Vec2 d2 = MoveTargetPoint - at;
    // Alpha follows the squared distance and is 1 outside the close range; at half that range it
    // is 0.25.
    setAlpha(std::min(d2.x * d2.x + d2.y * d2.y, Constant::BallCloseReturnPointSqrDist) /
             Constant::BallCloseReturnPointSqrDist);
    Vec2 n;
    if (gather) {
        ReturnVelocity += Constant::BallGatherGravity * dt;
        n = at + Direction * (ReturnVelocity * dt);
    } else {
        n = at + Direction * (ReturnVelocity * dt);
        // The lower bound keeps repeated damping from slowing the ball below the minimum speed, so
        // it still arrives.
        ReturnVelocity =
            std::max(Constant::PhysicReturnMinSpeed, ReturnVelocity * Constant::PhysicReturnDamp);
    }
    // The target is no longer ahead after this move, so the ball is put on it instead of
    // overshooting.
    if (Vec2::dot((MoveTargetPoint - n).normalized(), d2.normalized()) <= 0) {
        setPos(MoveTargetPoint);
        setAlpha(0);
        Finish();
        return Status::Failure;
    }
    setPos(n);
    return Status::Failure;
}

void ObjectBall::Finish() {
    // The ball is made ready before the manager hears of it and is given back last, since the pool
    // may hand it out again. The local copy of the world pointer keeps the pool reachable even if
    // OnBallReturn changes world_.
    ChangeReadyState();
    if (!world_) return;
    KLWorld* w = world_;
    w->Manager().OnBallReturn(this);
    if (w->Scene().ObjectBallPool) w->Scene().ObjectBallPool->giveBack(gameObject());
}
