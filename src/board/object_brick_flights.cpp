// The brick's moves: falling into place, the item pop, the undo's fade back, and the extra-ball item's flight
// to the launch point.
#include "board/object_brick.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/board_effect.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

using engine::Vec2;
using engine::Vec3;
using engine::bt::Status;

namespace {
// A settling brick covers 0.7 of the remaining gap each tick and snaps once within 0.05. A gap of
// 1 shrinks to 0.3, 0.09 and 0.027, and the next tick snaps.
constexpr float kSettleDistance = 0.05f;
constexpr float kSettleRate = 0.7f;
constexpr float kUndoFadeTime = 0.778f;
constexpr float kFlightTime = 0.8f;
// Spherical interpolation of two points taken as vectors from the origin: an arc.
Vec2 slerp2(Vec2 a, Vec2 b, float t) {
    float la = a.length(), lb = b.length();
    // A vector of almost no length has no usable angle, so the path falls back to a straight line.
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    float aa = std::atan2(a.y, a.x), ab = std::atan2(b.y, b.x);
    float d = ab - aa;
    // Wraps the difference into -pi to pi so the arc takes the shorter way round. From 170 to -170
    // degrees the raw difference is -340, which becomes +20.
    while (d > std::numbers::pi_v<float>)
        d -= 2 * std::numbers::pi_v<float>;
    while (d < -std::numbers::pi_v<float>)
        d += 2 * std::numbers::pi_v<float>;
    // Angle and length are blended separately: halfway from (2, 0) to (0, 4) lies at 45 degrees
    // with length 3, about (2.12, 2.12). The curve bends round the world origin, so its shape
    // depends on where the two points lie.
    float ang = aa + d * t, len = la + (lb - la) * t;
    return {std::cos(ang) * len, std::sin(ang) * len};
}
float easeOutCirc(float t) {
    // Starts fast and slows down: 0.5 gives about 0.87. The max keeps a slightly negative value
    // from reaching the square root.
    return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
}
float easeInOutSine(float t) {
    // Slow at both ends: 0.25 gives about 0.15 and 0.5 gives 0.5.
    return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
}
}  // namespace

// Shared by the entry fall and the row drop, in two phases: free fall until the target is reached
// or passed, then settling. It reports Failure throughout, and progress shows only in the
// parameters and TheState.
Status ObjectBrick::tickFall(FallParam& p, float dt, bool dropdown) {
    Vec3 at = pos();
    if (!p.NeedPositioningState) {
        Monmentum += Constant::BricksGravity * dt;
        float ny = at.y + Monmentum;
        // The step may carry the brick below its target, and that position is kept for one tick as
        // a small bounce. With target 2, y 2.3 and Monmentum -0.5 it lands on 1.8, then settles
        // through 1.94 and 1.982 to 2.
        if (ny <= p.TargetYOffset) {
            bool sound;
            if (!dropdown) {
                sound = VertIndex <= 12;
            } else {
                bool infinity = world_ && world_->LastGameModeType == GameModeType::Infinity;
                // VertIndex is still the old row here, so 13 means a brick landing on row 12. In
                // Infinity mode that landing is silent after turn 0.
                sound = !infinity || !(VertIndex == 13 && world_->TurnCount != 0);
            }
            if (sound) PlaySFX(Constant::AudEffID_BrickDropDown);
            p.NeedPositioningState = true;
        }
        setPos({at.x, ny, 0});
        return Status::Failure;
    }
    if (std::fabs(p.TargetYOffset - at.y) <= kSettleDistance) {
        setPos({at.x, p.TargetYOffset, 0});
        if (!dropdown) {
            // Sent before actReadyState, so receivers still see the brick in the Appearance state.
            if (world_) world_->SendMessage(AppearanceExitStateBrickMessage(this));
        } else if (!p.NeedPreventDropdown) {
            // The row index changes only once the brick has settled, so during the drop VertIndex
            // still names the row it left. A held brick keeps its index.
            VertIndex -= 1;
        }
        actReadyState();
        return Status::Failure;
    }
    setPos({at.x, at.y + (p.TargetYOffset - at.y) * kSettleRate, 0});
    return Status::Failure;
}

void ObjectBrick::ChangeDropdownState() {
    // An item that a ball has triggered lasts until the next drop and breaks here instead of
    // moving. The state is set to None first, which matches no branch of the tree.
    if (IsItem() && _isItemTriggered) {
        TheState = State::None;
        Destroy(true);
        return;
    }
    // This is the first row beyond the visible ones, from which a drop brings the brick into view.
    if (VertIndex == Constant::GameGridScreenYCount) {
        EnableBrick(true);
        bool infinity = world_ && world_->LastGameModeType == GameModeType::Infinity;
        StartAppearanceFlash(infinity ? 0.45f : 0.35f);
    }
    auto& p = TheBTDropdownParam;
    p = {};
    Monmentum = 0;
    // Decided from the grid as it stands now, before this brick's own index changes.
    p.NeedPreventDropdown = IsHeld(0);
    Vec2 start = world_ ? world_->Scene().BricksStartPoint : Vec2{};
    p.TargetYOffset = start.y + Constant::GameGridSizeY * (p.NeedPreventDropdown ? VertIndex : VertIndex - 1);
    // A held brick skips the free fall: its target is its own cell, so the next tick settles it
    // without a landing sound and refreshes its shield.
    p.NeedPositioningState = p.NeedPreventDropdown;
    TheState = State::Dropdown;
}

// The collider stays off during the pop so balls cannot strike the item in mid-air, and the
// sorting layer lifts it above the board. tickItemPop undoes both on arrival.
void ObjectBrick::ChangeItemPopState(Vec2 fromPoint, Vec2 targetPoint) {
    setPos({fromPoint, 0});
    TheBTItemPopParam = {fromPoint, targetPoint, 0};
    if (TheCollider) TheCollider->setEnabled(false);
    SetRendererSortingLayer("GameUI", 10);
    TheState = State::ItemPop;
}

void ObjectBrick::tickItemPop(float dt) {
    auto& p = TheBTItemPopParam;
    // The doubled delta makes the pop last half a second.
    p.TimeDelta += 2 * dt;
    if (p.TimeDelta < 1) {
        float e = easeOutCirc(p.TimeDelta);
        setPos({slerp2(p.FromPoint, p.TargetPoint, e), 0});
        // Shrinks from twice the size to normal along the same easing as the path.
        transform().setLocalScale({2 - e, 2 - e, 2 - e});
        return;
    }
    // The last tick usually oversteps 1, so the exact end position and scale are set here rather
    // than eased.
    setPos({p.TargetPoint, 0});
    transform().setLocalScale({1, 1, 1});
    if (TheCollider) TheCollider->setEnabled(true);
    actReadyState();
    if (world_)
        BoardEffect::Spawn(world_->Scene(), BoardEffectPool::EffCollectItemShow, pos(),
                           {1, Constant::ScreenYScaleFactor, 1});
    SetRendererSortingLayer("Game", 0);
}

// The order matters: UpdateColorize sets the final colours, the overlay is cleared, and only then
// does the loop record them as the fade's end. It needs a world, because UpdatePosition does.
void ObjectBrick::ChangeUndoState() {
    auto& p = TheBTUndoParam;
    p.Elapsed = 0;
    UpdatePosition();
    UpdateColorize();
    p.BeginColors.clear();
    p.EndColors.clear();
    // The flash overlay is no part of the brick's look: it stays off and clear through the fade
    // (the set-up switched it on with the rest, and an opaque overlay would stay drawn).
    engine::Color clear = TheRenderers.size() > 1 && TheRenderers[1] ? TheRenderers[1]->color : engine::Color::white();
    clear.a = 0;
    SetOverlay(false, clear, 1);
    for (size_t i = 0; i < TheRenderers.size(); ++i) {
        auto* r = TheRenderers[i].get();
        // A missing renderer still gets an entry, since tickUndo pairs colours with renderers by
        // index.
        engine::Color c = r ? r->color : engine::Color::white();
        if (i == 1) {
            p.EndColors.push_back(c);
            p.BeginColors.push_back(c);
            continue;
        }
        c.a = 1;
        p.EndColors.push_back(c);
        // A colourised brick fades from plain white to its tint; others begin and end on the same
        // colour, so only their health text visibly fades.
        p.BeginColors.push_back(TheBlockData.IsColorize ? engine::Color::white() : c);
    }
    TheState = State::Undo;
}

void ObjectBrick::tickUndo(float dt) {
    auto& p = TheBTUndoParam;
    p.Elapsed += dt;
    bool done = p.Elapsed >= kUndoFadeTime;
    // Held at 1 on the last tick so the colours end exactly on their targets.
    float f = done ? 1 : p.Elapsed / kUndoFadeTime;
    for (size_t i = 0; i < TheRenderers.size() && i < p.EndColors.size(); ++i)
        if (TheRenderers[i])
            TheRenderers[i]->color = engine::Color::lerp(p.BeginColors[i], p.EndColors[i], f);
    if (HPText) HPText->color = engine::Color::lerp(engine::Color::clear(), engine::Color::white(), f);
    if (done) actReadyState();
}

// The target point is read once on entry, so the flight heads for where the launch point was at
// that moment.
void ObjectBrick::ChangeAbsorbExtraBallState() {
    gameObject()->setLayer(0);
    TheBTAbsorbExtraBallParam.ReturnVelocity = 0.1f;
    TheBTAbsorbExtraBallParam.MoveTargetPoint = world_ ? world_->Play().BallReturnPoint : Vec2{};
    TheState = State::AbsorbExtraBall;
}

// Drops the item to the height of the launch point, using the same fall and settle phases as
// tickFall but 2.5 times the step. If the item starts below that height, the first step already
// meets the test and settling pulls it up.
void ObjectBrick::tickExtraBall(float dt) {
    auto& p = TheBTExtraBallParam;
    Vec3 at = pos();
    if (!p.NeedPositioningState) {
        Monmentum += Constant::BricksGravity * dt;
        float ny = at.y + 2.5f * Monmentum;
        if (!TheRenderers.empty() && TheRenderers[0])
            TheRenderers[0]->transform().setLocalScale({0.8f, 0.8f, 0.8f});
        if (!TheTexts.empty() && TheTexts[0]) TheTexts[0]->transform().setLocalScale({0.8f, 0.8f, 0.8f});
        if (ny <= p.TargetYOffset) p.NeedPositioningState = true;
        setPos({at.x, ny, 0});
        return;
    }
    if (std::fabs(p.TargetYOffset - at.y) > kSettleDistance) {
        setPos({at.x, at.y + (p.TargetYOffset - at.y) * kSettleRate, 0});
        return;
    }
    setPos({at.x, p.TargetYOffset, 0});
    // If a ball has already come back the item joins it at once. Otherwise it waits in the world's
    // list with state None, in which the tree leaves it alone until another state is set.
    if (world_ && world_->TheBTBallShootingParam.IsFirstTouchReturnBall) {
        ChangeAbsorbExtraBallState();
    } else {
        if (world_) world_->ExtraBallWaitingBricks.emplace_back(this);
        TheState = State::None;
    }
}

void ObjectBrick::tickAbsorb(float dt) {
    auto& p = TheBTAbsorbExtraBallParam;
    p.ReturnVelocity += Constant::BallGatherGravity * dt;
    Vec2 at = pos().xy();
    Vec2 d = (p.MoveTargetPoint - at).normalized();
    Vec2 n = at + d * (p.ReturnVelocity * dt);
    // After the step the direction to the target is compared with the one before; a dot product of
    // 0 or less means it was reached or passed. With the target at x 1, a step from 0.9 to 1.2
    // flips the direction and gives -1, so the item snaps to the target.
    if (Vec2::dot((p.MoveTargetPoint - n).normalized(), d) <= 0) {
        setPos({p.MoveTargetPoint, 0});
        TheState = State::None;
        if (world_) world_->Hud().PopBallCount();
        // Destroyed directly, because IsDestroying has been set since StartExtraBallFlight and
        // Destroy would return without doing anything.
        engine::destroy(gameObject());
        return;
    }
    setPos({n, 0});
}

// The coin or mana flight to its counter, after which the brick goes.
void ObjectBrick::tickFlight(float dt) {
    if (!flight_.active) return;
    flight_.elapsed += dt;
    float v = std::min(1.0f, flight_.elapsed / kFlightTime);
    float e = easeInOutSine(v);
    Vec2 to{flight_.to.x, flight_.to.y};
    Vec2 p = slerp2(flight_.from.xy(), to, e);
    setPos({p, flight_.from.z});
    // A coin shrinks from 2 to 0.7 and a mana item from 2 to 1.
    float s = flight_.coin ? 2 - 1.3f * e : 2 - e;
    transform().setLocalScale({s, s, s});
    if (v >= 1) {
        flight_.active = false;
        if (world_)
            flight_.coin ? world_->Manager().OnEndGetCollectCoin(1) : world_->Manager().OnEndGetMana(1);
        // The flag has blocked Destroy during the flight and must be lowered for this last call.
        // False is passed because the brick already left the grid at take-off, so no break is
        // announced.
        IsDestroying = false;
        Destroy(false);
    }
}

// A coin or mana item leaves the grid and flies, trailing sparks, to its counter.
void ObjectBrick::StartCounterFlight(bool coin) {
    // The brick leaves the grid and the brick list now, while its object lives on for the flight.
    // world_ must be set, as it is used unchecked.
    BoardScene& scene = world_->Scene();
    PlaySFX(coin ? Constant::AudEffID_UserRewardGet : Constant::AudEffID_GetMana);
    coin ? world_->Manager().OnBeginGetCollectCoin(1) : world_->Manager().OnBeginGetMana(1);
    if (TheCollider) TheCollider->setEnabled(false);
    // Raised early so that anything calling Destroy during the flight is ignored.
    IsDestroying = true;
    // The cell is touched only when the indices lie within the grid, because a brick can stand
    // outside it.
    if (world_->InGrid(HorzIndex, VertIndex)) world_->TheBrickObjects.at(HorzIndex, VertIndex).reset();
    world_->RemoveFromAllBricks(this);
    SetRendererSortingLayer("UI", 10);
    if (auto* trail = BoardEffect::Spawn(scene, BoardEffectPool::EffFlyTrail, pos())) {
        trail->setParent(gameObject(), false);
        // Centres the trail on the brick, so it follows the flight as a child; onDestroy gives it
        // back to the pool.
        trail->transform().setLocalPosition({0, 0, 0});
        TintFlyTrail(trail, coin);
    }
    flight_.active = true;
    flight_.coin = coin;
    flight_.elapsed = 0;
    flight_.from = pos();
    flight_.to = coin ? scene.CoinTarget() : scene.ManaTarget;
}

// An extra-ball item shows "+n" and drops to the launch point, where the balls absorb it.
void ObjectBrick::StartExtraBallFlight(int count) {
    BoardScene& scene = world_->Scene();
    PlaySFX(Constant::AudEffID_ItemBallPlus);
    if (auto* txt = BoardEffect::Spawn(scene, BoardEffectPool::ExtraBallText, pos())) {
        if (auto* tr = txt->getComponentInChildren<engine::TextRenderer>())
            tr->text = engine::cat("+", count);
    }
    // Blocks Destroy from here on; the item ends through tickAbsorb instead.
    IsDestroying = true;
    world_->RemoveFromAllBricks(this);
    gameObject()->setLayer(0);
    auto& p = TheBTExtraBallParam;
    p = {};
    p.Direction = {0, -1};
    p.TargetYOffset = world_->Play().BallReturnPoint.y;
    p.BeginYOffset = pos().y;
    p.TargetYDist = p.TargetYOffset - p.BeginYOffset >= 0 ? 1.0f : -1.0f;
    p.MoveTargetPoint = world_->Play().BallReturnPoint;
    // Starts with a small downward step, which tickExtraBall then speeds up with gravity.
    Monmentum = -0.05f;
    if (!TheRenderers.empty() && TheRenderers[0]) TheRenderers[0]->transform().setLocalScale({1, 1, 1});
    if (!TheTexts.empty() && TheTexts[0]) TheTexts[0]->transform().setLocalScale({1, 1, 1});
    TheState = State::ExtraBall;
}
