/*
 * Sets a brick up, runs its state machine and ends it. Init fills the brick from its record and
 * leaves it in Appearance; from then on update ticks one shared behaviour tree, which runs the
 * tick method matching TheState, and those methods choose the next state themselves. Falls, pops
 * and undo fades come to rest through actReadyState. TheBlockData decides whether the brick is an
 * item, an anchor, steel or a shield, while world_ supplies the turn count, the grid and the
 * scene. IsDestroying guards Destroy against a second run, and onDestroy hands pooled trails back.
 */
#include "board/object_brick.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_effect.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

using engine::Vec2;
using engine::Vec3;
using engine::bt::Status;

// Exposes just the template parts under their member names; health, indices and state are left out
// because Init sets them for each brick.
void ObjectBrick::visitFields(engine::FieldVisitor& v) {
    v.field("TheRenderers", TheRenderers);
    v.field("TheTexts", TheTexts);
    v.field("TheEffDecos", TheEffDecos);
    v.field("HPText", HPText);
    v.field("TheCollider", TheCollider);
    v.field("TheAnimator", TheAnimator);
}

// The tens digit and above give the width, so 32 is 3 cells wide, and the clamp keeps a large code
// within the grid's columns. Codes below 10 carry no size and count as one cell.
int ObjectBrick::WidthOf(int b) {
    if (b < 10) return 1;
    return std::clamp(b / 10, 1, Constant::GameGridXCount);
}

// The units digit gives the height, so 32 is 2 cells high. A code such as 10 or 20 has a units
// digit of 0, which the max raises to 1.
int ObjectBrick::HeightOf(int b) {
    if (b < 10) return 1;
    return std::max(1, b % 10);
}

bool ObjectBrick::IsAnchoring() const {
    int a = TheBlockData.ActionTypeInt;
    return a == Constant::BrickActionTypeAnchor || a == Constant::BrickActionTypeAnchorShield ||
           a == Constant::BrickActionTypeSteel;
}

// Steel is closed in every turn. A shield flips each turn by the parity of ShieldOddIndex +
// TurnCount: with index 1, turn 3 gives 0 and turn 4 gives 1, and it is open when that equals
// BrickShieldOpenOdd. actReadyState must use the same test, or the animation would disagree with
// what the balls meet.
bool ObjectBrick::IsShielded() const {
    int a = TheBlockData.ActionTypeInt;
    if (a == Constant::BrickActionTypeSteel) return true;
    if (a != Constant::BrickActionTypeShield && a != Constant::BrickActionTypeAnchorShield) return false;
    int turn = world_ ? world_->TurnCount : 0;
    return (ShieldOddIndex + turn) % 2 != Constant::BrickShieldOpenOdd;
}

void ObjectBrick::PlaySFX(int id) const {
    if (world_) world_->PlaySFX(id);
}

Vec3 ObjectBrick::pos() const {
    return transform().position();
}
void ObjectBrick::setPos(Vec3 p) {
    transform().setPosition(p);
}

// Resets the state left from any earlier use, then places the brick and starts its fall.
// TheBlockData must be assigned before UpdateFeature, UpdateHPText and UpdateColorize run.
void ObjectBrick::Init(const BlockData& aBlockData, int aHealthPoint, int aGridIndex, int aOriginHorzIndex,
                       int aOriginVertIndex, int aHorzIndex, int aVertIndex, float appearMomentumRatio) {
    transform().setLocalScale({1, 1, 1});
    TheBlockData = aBlockData;
    DataID = aBlockData.ID.value_or("");
    HealthPoint = aHealthPoint;
    GridIndex = aGridIndex;
    HorzIndex = aHorzIndex;
    VertIndex = aVertIndex;
    OriginHorzIndex = aOriginHorzIndex;
    OriginVertIndex = aOriginVertIndex;
    _appearMomentumRatio = appearMomentumRatio;
    IsDestroying = false;
    _isItemTriggered = false;
    LastDamageActionFrameCount = -1;
    DamageActionGridCache.clear();
    UpdateFeature();
    UpdateHPText();
    if (TheRenderers.size() > 1 && TheRenderers[1]) {
        TheRenderers[1]->color.a = 0;
    }
    UpdateColorize();
    // Rows at or above GameGridScreenYCount start disabled; ChangeDropdownState enables such a
    // brick when it stands on the row just above the visible ones.
    EnableBrick(VertIndex < Constant::GameGridScreenYCount);
    // Until this assignment the root is null and update skips it, so a brick that was never
    // initialised does nothing in the tree.
    BTreeRoots[0] = Tree();

    Vec2 start = world_ ? world_->Scene().BricksStartPoint : Vec2{};
    float x = start.x + HorzIndex * Constant::GameGridSize;
    float cellY = start.y + VertIndex * Constant::GameGridSizeY;
    float y = cellY;
    bool normal = !world_ || world_->LastGameModeType == GameModeType::Normal;
    // The start height is lifted while the target stays the brick's own cell. For VertIndex 5 the
    // brick starts at row 21 in Normal mode and at row 6 otherwise, and falls to row 5. Rows above
    // 14 begin in their own cell and merely settle.
    if (VertIndex <= 14) y = start.y + (VertIndex + (normal ? 16 : 1)) * Constant::GameGridSizeY;
    setPos({x, y, 0});
    // Monmentum is the distance moved per tick, negative for downward; a larger ratio makes the
    // brick enter faster.
    Monmentum = _appearMomentumRatio * Constant::BricksGravity;
    TheBTAppearanceParam = {};
    TheBTAppearanceParam.TargetYOffset = cellY;
    int a = TheBlockData.ActionTypeInt;
    // The row parity is frozen here, so shields from neighbouring rows open in alternate turns,
    // and dropping a row later does not change a shield's rhythm.
    if (a == Constant::BrickActionTypeShield || a == Constant::BrickActionTypeAnchorShield)
        ShieldOddIndex = VertIndex % 2;
    TheState = State::Appearance;
}

// Each state has a sequence of a condition on TheState and an action. The tree holds no brick of
// its own: conditions and actions read it from the tick's data, so nothing belonging to a single
// brick may be captured here.
const engine::bt::NodePtr& ObjectBrick::Tree() {
    // One tree for every brick, the brick given in the tick's data (as the balls share theirs).
    using engine::bt::Builder;
    using engine::bt::TimeData;
    static const engine::bt::NodePtr tree = [] {
        auto is = [](State s) {
            return [s](TimeData t) { return t.subjectAs<ObjectBrick>().TheState == s; };
        };
        // Failure lets the selector go on to the later branches, so a state set during a tick can
        // still run in that tick if its branch comes further down. ExtraBall turning into
        // AbsorbExtraBall does this, and the absorb step then gets the same delta. Moving a branch
        // changes such timing.
        auto none = [](TimeData) { return Status::Failure; };
        return Builder()
            .sequence("brick")
            .action("root", [](TimeData) { return Status::Success; })
            .selector("states")
            .sequence("appearance")
            .condition("is", is(State::Appearance))
            .action("act",
                    [](TimeData t) {
                        return t.subjectAs<ObjectBrick>().tickFall(
                            t.subjectAs<ObjectBrick>().TheBTAppearanceParam, t.deltaTime, false);
                    })
            .end()
            .sequence("ready")
            .condition("is", is(State::Ready))
            .action("act", none)
            .end()
            .sequence("item pop")
            .condition("is", is(State::ItemPop))
            .action("act",
                    [](TimeData t) {
                        t.subjectAs<ObjectBrick>().tickItemPop(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .sequence("hit")
            .condition("is", is(State::Hit))
            .action("act", none)
            .end()
            .sequence("destroy")
            .condition("is", is(State::Destroy))
            .action("act", none)
            .end()
            .sequence("dropdown")
            .condition("is", is(State::Dropdown))
            .action("act",
                    [](TimeData t) {
                        return t.subjectAs<ObjectBrick>().tickFall(
                            t.subjectAs<ObjectBrick>().TheBTDropdownParam, t.deltaTime, true);
                    })
            .end()
            .sequence("undo")
            .condition("is", is(State::Undo))
            .action("act",
                    [](TimeData t) {
                        t.subjectAs<ObjectBrick>().tickUndo(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .sequence("extra ball")
            .condition("is", is(State::ExtraBall))
            .action("act",
                    [](TimeData t) {
                        t.subjectAs<ObjectBrick>().tickExtraBall(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .sequence("absorb")
            .condition("is", is(State::AbsorbExtraBall))
            .action("act",
                    [](TimeData t) {
                        t.subjectAs<ObjectBrick>().tickAbsorb(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .end()
            .end()
            .build();
    }();
    return tree;
}

void ObjectBrick::update() {
    float dt = engine::Time::deltaTime();
    // Stored before the tree runs, so that code started during this tick can read the current
    // frame's delta.
    frameDelta_ = dt;
    for (const auto& root : BTreeRoots)
        if (root) root->tick({dt, this});
    // The tree may have just destroyed the object, as tickAbsorb does on arrival, and feedback
    // must not go on animating it.
    if (!gameObject()->destroying()) tickFeedback(dt);
}

// The common end of falls, item pops and undo fades. A held brick also passes through here on
// every drop, so its shield animation follows the new turn without the brick moving.
void ObjectBrick::actReadyState() {
    int a = TheBlockData.ActionTypeInt;
    if (TheAnimator && (a == Constant::BrickActionTypeShield || a == Constant::BrickActionTypeAnchorShield)) {
        int turn = world_ ? world_->TurnCount : 0;
        // "Off" shows the open shield and "On" the closed one, matching IsShielded.
        TheAnimator->setTrigger((ShieldOddIndex + turn) % 2 == Constant::BrickShieldOpenOdd ? "Off" : "On");
    }
    TheState = State::Ready;
}

// Places the brick at once in the cell of its current indices. It reads world_ unchecked, so the
// world must be set first.
void ObjectBrick::UpdatePosition() {
    setPos({world_->CellPosition(HorzIndex, VertIndex), 0});
}

// Follows the bricks below recursively until one is an anchor or steel. A brick 2 cells wide on
// columns 3 and 4 is held even if only column 4 rests on such a chain.
bool ObjectBrick::IsHeld(int depth) const {
    if (IsAnchoring()) return true;
    // The depth limit ends the recursion should the grid lead back to a brick already visited;
    // past it the brick counts as not held.
    if (!world_ || depth > 64) return false;
    // Held by any of its columns: a wide brick never drops onto a brick that stays.
    int y = VertIndex - 1;
    if (y < 0) return false;
    for (int dx = 0; dx < Width(); ++dx) {
        int x = HorzIndex + dx;
        if (x > 10) break;
        ObjectBrick* below = world_->BrickAt(x, y);
        // A brick covering several cells can be found beneath itself, and must not count as its
        // own support.
        if (below && below != this && below->IsHeld(depth + 1)) return true;
    }
    return false;
}

void ObjectBrick::OnGameItem(int) {
    // Halves the health, rounding down but never below 1: 7 becomes 3 and 1 stays 1. The item
    // therefore weakens a brick without breaking it.
    HealthPoint = std::max(1, HealthPoint / 2);
    UpdateHPText();
    DoTriggerHit();
}

bool ObjectBrick::TestOverBoard(int, bool& needWarning) {
    // Cleared first, so the caller never keeps a warning from a brick tested before.
    needWarning = false;
    if (VertIndex <= 0) {
        if (IsDestroying || IsItem()) {
            // For a brick already breaking this call returns at once through the IsDestroying
            // guard, so in effect it breaks items that have not started to go.
            Destroy(true);
            return false;
        }
        return true;
    }
    // One row above the limit is only a warning; the result stays false.
    if (VertIndex == 1 && !IsDestroying && !IsItem()) needWarning = true;
    return false;
}

// Runs once per brick: a second call, even one caused by the message sent below, stops at the
// flag. Without fromGameLogic the brick goes silently, with no message, sound or effect.
void ObjectBrick::Destroy(bool fromGameLogic) {
    if (IsDestroying) return;
    IsDestroying = true;
    if (fromGameLogic && world_) {
        // Sent while the brick is still whole, so receivers can read its cell and data.
        world_->SendMessage(DestroyObjectBrickMessage(this));
        int a = TheBlockData.ActionTypeInt;
        using P = BoardEffectPool;
        // Indexed by the action type minus BrickActionTypeBomb, so the five bomb constants must
        // stay consecutive and in this order. A new bomb type needs an entry here too.
        static constexpr P kBombPools[] = {P::BlockBombCircle, P::BlockBombVert, P::BlockBombHorz,
                                           P::BlockBombPlus, P::BlockBombX};
        if (a >= Constant::BrickActionTypeBomb && a <= Constant::BrickActionTypeXBomb) {
            PlaySFX(Constant::AudEffID_BlockBomb);
            // Only the first and last kinds, the circle and the X, are stretched vertically by the
            // screen factor; the line and plus effects keep their scale.
            bool scaled = a == Constant::BrickActionTypeBomb || a == Constant::BrickActionTypeXBomb;
            BoardEffect::Spawn(world_->Scene(), kBombPools[a - Constant::BrickActionTypeBomb], pos(),
                               scaled ? Vec3{1, Constant::ScreenYScaleFactor, 1} : Vec3{1, 1, 1});
        }
        if (!IsItem()) {
            engine::GameObject* fx = BoardEffect::Spawn(world_->Scene(), BoardEffectPool::BlockDestroy, pos());
            // The fragments are cut from the brick's own art, so they fly off in its colour.
            if (fx && !TheRenderers.empty() && TheRenderers[0] && !TheRenderers[0]->sprite.empty()) {
                std::vector<engine::ParticleSystem*> systems;
                fx->getComponentsInChildren(systems);
                for (auto* ps : systems)
                    if (!ps->sprite.empty()) ps->sprite = TheRenderers[0]->sprite;
            }
        }
    }
    engine::destroy(gameObject());
}

// A trail attached by StartCounterFlight belongs to the effect pool and would be lost with its
// parent, so it is given back first.
void ObjectBrick::onDestroy() {
    if (!world_) return;
    engine::ObjectPool* trails = world_->Scene().EffectPools.get(BoardEffectPool::EffFlyTrail);
    if (!trails) return;
    // Walks from the last child down, so a child that leaves the list does not shift those still
    // to be visited.
    for (size_t i = gameObject()->childCount(); i-- > 0;) {
        engine::GameObject* c = gameObject()->child(i);
        if (c->name().find("FlyTrail") != std::string::npos) trails->giveBack(c);
    }
}
