#include "board/object_brick.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/board_effect.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

using engine::Vec2;
using engine::Vec3;
using engine::bt::Status;

namespace {
constexpr float kSettleDistance = 0.05f;
constexpr float kSettleRate = 0.7f;
constexpr float kHitFlashTime = 0.1f;
constexpr float kItemBounceTime = 0.0667f;
constexpr float kAppearFlashTime = 0.334f;
constexpr float kUndoFadeTime = 0.778f;
constexpr float kFlightTime = 0.8f;

// Spherical interpolation of two points taken as vectors from the origin: an arc.
Vec2 slerp2(Vec2 a, Vec2 b, float t) {
    float la = a.length(), lb = b.length();
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    float aa = std::atan2(a.y, a.x), ab = std::atan2(b.y, b.x);
    float d = ab - aa;
    while (d > std::numbers::pi_v<float>)
        d -= 2 * std::numbers::pi_v<float>;
    while (d < -std::numbers::pi_v<float>)
        d += 2 * std::numbers::pi_v<float>;
    float ang = aa + d * t, len = la + (lb - la) * t;
    return {std::cos(ang) * len, std::sin(ang) * len};
}
float easeOutCirc(float t) {
    return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
}
float easeInOutSine(float t) {
    return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
}
}  // namespace

ObjectBrick::ObjectBrick() {
    BTreeRoots.assign(1, nullptr);
}

void ObjectBrick::visitFields(engine::FieldVisitor& v) {
    v.field("TheRenderers", TheRenderers);
    v.field("TheTexts", TheTexts);
    v.field("TheEffDecos", TheEffDecos);
    v.field("HPText", HPText);
    v.field("TheCollider", TheCollider);
    v.field("TheAnimator", TheAnimator);
}

int ObjectBrick::Width() const {
    int b = TheBlockData.BigTypeInt;
    if (b < 10) return 1;
    return std::clamp(b / 10, 1, Constant::GameGridXCount);
}

int ObjectBrick::Height() const {
    int b = TheBlockData.BigTypeInt;
    if (b < 10) return 1;
    return std::max(1, b % 10);
}

bool ObjectBrick::IsAnchoring() const {
    int a = TheBlockData.ActionTypeInt;
    return a == Constant::BrickActionTypeAnchor || a == Constant::BrickActionTypeAnchorShield ||
           a == Constant::BrickActionTypeSteel;
}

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
    EnableBrick(VertIndex < Constant::GameGridScreenYCount);
    buildTree();

    Vec2 start = world_ ? world_->Scene().BricksStartPoint : Vec2{};
    float x = start.x + HorzIndex * Constant::GameGridSize;
    float cellY = start.y + VertIndex * Constant::GameGridSizeY;
    float y = cellY;
    bool normal = !world_ || world_->LastGameModeType == GameModeType::Normal;
    if (VertIndex <= 14) y = start.y + (VertIndex + (normal ? 16 : 1)) * Constant::GameGridSizeY;
    setPos({x, y, 0});
    Monmentum = _appearMomentumRatio * Constant::BricksGravity;
    TheBTAppearanceParam = {};
    TheBTAppearanceParam.TargetYOffset = cellY;
    int a = TheBlockData.ActionTypeInt;
    if (a == Constant::BrickActionTypeShield || a == Constant::BrickActionTypeAnchorShield)
        ShieldOddIndex = VertIndex % 2;
    TheState = State::Appearance;
}

void ObjectBrick::buildTree() {
    using engine::bt::Builder;
    using engine::bt::TimeData;
    auto is = [this](State s) { return [this, s](TimeData) { return TheState == s; }; };
    auto none = [](TimeData) { return Status::Failure; };
    BTreeRoots[0] =
        Builder()
            .sequence("brick")
            .action("root", [](TimeData) { return Status::Success; })
            .selector("states")
            .sequence("appearance")
            .condition("is", is(State::Appearance))
            .action("act", [this](TimeData t) { return tickFall(TheBTAppearanceParam, t.deltaTime, false); })
            .end()
            .sequence("ready")
            .condition("is", is(State::Ready))
            .action("act", none)
            .end()
            .sequence("item pop")
            .condition("is", is(State::ItemPop))
            .action("act",
                    [this](TimeData t) {
                        tickItemPop(t.deltaTime);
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
            .action("act", [this](TimeData t) { return tickFall(TheBTDropdownParam, t.deltaTime, true); })
            .end()
            .sequence("undo")
            .condition("is", is(State::Undo))
            .action("act",
                    [this](TimeData t) {
                        tickUndo(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .sequence("extra ball")
            .condition("is", is(State::ExtraBall))
            .action("act",
                    [this](TimeData t) {
                        tickExtraBall(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .sequence("absorb")
            .condition("is", is(State::AbsorbExtraBall))
            .action("act",
                    [this](TimeData t) {
                        tickAbsorb(t.deltaTime);
                        return Status::Failure;
                    })
            .end()
            .end()
            .end()
            .build();
}

void ObjectBrick::update() {
    float dt = engine::Time::deltaTime();
    frameDelta_ = dt;
    engine::bt::TimeData t{dt};
    for (auto& r : BTreeRoots)
        if (r) r->tick(t);
    if (!gameObject()->destroying()) tickFeedback(dt);
}

Status ObjectBrick::tickFall(FallParam& p, float dt, bool dropdown) {
    Vec3 at = pos();
    if (!p.NeedPositioningState) {
        Monmentum += Constant::BricksGravity * dt;
        float ny = at.y + Monmentum;
        if (ny <= p.TargetYOffset) {
            bool sound;
            if (!dropdown) {
                sound = VertIndex <= 12;
            } else {
                bool infinity = world_ && world_->LastGameModeType == GameModeType::Infinity;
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
            if (world_) world_->SendMessage(AppearanceExitStateBrickMessage(this));
        } else if (!p.NeedPreventDropdown) {
            VertIndex -= 1;
        }
        actReadyState();
        return Status::Failure;
    }
    setPos({at.x, at.y + (p.TargetYOffset - at.y) * kSettleRate, 0});
    return Status::Failure;
}

void ObjectBrick::actReadyState() {
    int a = TheBlockData.ActionTypeInt;
    if (TheAnimator && (a == Constant::BrickActionTypeShield || a == Constant::BrickActionTypeAnchorShield)) {
        int turn = world_ ? world_->TurnCount : 0;
        TheAnimator->setTrigger((ShieldOddIndex + turn) % 2 == Constant::BrickShieldOpenOdd ? "Off" : "On");
    }
    TheState = State::Ready;
}

void ObjectBrick::UpdateFeature() {
    _rendererScales.clear();
    for (auto& r : TheRenderers)
        _rendererScales.push_back(r ? r->transform().localScale() : Vec3{1, 1, 1});
    int w = Width(), h = Height();
    if (w == 1 && h == 1) return;
    Vec2 size{w * Constant::GameGridSize, h * Constant::GameGridSizeY};
    Vec3 offset{(w - 1) * Constant::GameGridSize / 2, (h - 1) * Constant::GameGridSizeY / 2, 0};
    for (size_t i = 0; i < 2 && i < TheRenderers.size(); ++i) {
        auto* r = TheRenderers[i].get();
        if (!r) continue;
        r->drawMode = engine::SpriteRenderer::DrawMode::Sliced;
        r->size = size;
        // The body's own child is moved with the overlay so both cover the brick's cells.
        if (r->gameObject() != gameObject()) r->transform().setLocalPosition(offset);
    }
    if (auto* box = dynamic_cast<engine::BoxCollider2D*>(TheCollider.get())) {
        box->offset = {offset.x, offset.y};
        box->size = {size.x - Constant::GameGridMarginSize, size.y - Constant::GameGridMarginSize};
    }
    if (HPText && HPText->gameObject() != gameObject()) HPText->transform().setLocalPosition(offset);
}

void ObjectBrick::UpdateColorize() {
    if (!TheBlockData.IsColorize || TheRenderers.empty() || !TheRenderers[0] || !world_) return;
    std::string s = world_->Content().ColorSprite(TheBlockData.ColorGroupKeyIndex, HealthPoint,
                                                  world_->TheBTStageAppearanceParam.HighestBrickHP);
    if (!s.empty()) TheRenderers[0]->sprite = std::move(s);
}

void ObjectBrick::UpdateHPText() {
    if (HPText) HPText->text = std::to_string(HealthPoint);
}

void ObjectBrick::UpdatePosition() {
    setPos({world_->CellPosition(HorzIndex, VertIndex), 0});
}

void ObjectBrick::EnableBrick(bool on) {
    if (TheAnimator) TheAnimator->setEnabled(on);
    for (auto& r : TheRenderers)
        if (r) r->setEnabled(on);
    for (auto& t : TheTexts)
        if (t) t->setEnabled(on);
    if (HPText) HPText->setEnabled(on);
    if (TheCollider) TheCollider->setEnabled(on);
    for (auto& e : TheEffDecos)
        if (e) on ? e->play() : e->stop();
}

void ObjectBrick::SetRendererSortingLayer(const std::string& layer, int order) {
    for (auto& r : TheRenderers)
        if (r) {
            r->sortingLayer = layer;
            r->orderInLayer = order;
        }
}

void ObjectBrick::ChangeDropdownState() {
    if (IsItem() && _isItemTriggered) {
        TheState = State::None;
        Destroy(true);
        return;
    }
    if (VertIndex == Constant::GameGridScreenYCount) {
        EnableBrick(true);
        bool infinity = world_ && world_->LastGameModeType == GameModeType::Infinity;
        StartAppearanceFlash(infinity ? 0.45f : 0.35f);
    }
    auto& p = TheBTDropdownParam;
    p = {};
    Monmentum = 0;
    p.NeedPreventDropdown = IsHeld(0);
    Vec2 start = world_ ? world_->Scene().BricksStartPoint : Vec2{};
    p.TargetYOffset = start.y + Constant::GameGridSizeY * (p.NeedPreventDropdown ? VertIndex : VertIndex - 1);
    p.NeedPositioningState = p.NeedPreventDropdown;
    TheState = State::Dropdown;
}

bool ObjectBrick::IsHeld(int depth) const {
    if (IsAnchoring()) return true;
    if (!world_ || depth > 64) return false;
    // Held by any of its columns: a wide brick never drops onto a brick that stays.
    int y = VertIndex - 1;
    if (y < 0) return false;
    for (int dx = 0; dx < Width(); ++dx) {
        int x = HorzIndex + dx;
        if (x > 10) break;
        ObjectBrick* below = world_->BrickAt(x, y);
        if (below && below != this && below->IsHeld(depth + 1)) return true;
    }
    return false;
}

void ObjectBrick::ChangeItemPopState(Vec2 fromPoint, Vec2 targetPoint) {
    setPos({fromPoint, 0});
    TheBTItemPopParam = {fromPoint, targetPoint, 0};
    if (TheCollider) TheCollider->setEnabled(false);
    SetRendererSortingLayer("GameUI", 10);
    TheState = State::ItemPop;
}

void ObjectBrick::tickItemPop(float dt) {
    auto& p = TheBTItemPopParam;
    p.TimeDelta += 2 * dt;
    if (p.TimeDelta < 1) {
        float e = easeOutCirc(p.TimeDelta);
        setPos({slerp2(p.FromPoint, p.TargetPoint, e), 0});
        transform().setLocalScale({2 - e, 2 - e, 2 - e});
        return;
    }
    setPos({p.TargetPoint, 0});
    transform().setLocalScale({1, 1, 1});
    if (TheCollider) TheCollider->setEnabled(true);
    actReadyState();
    if (world_)
        BoardEffect::Spawn(world_->Scene(), "EffCollectItemShowPool", pos(),
                           {1, Constant::ScreenYScaleFactor, 1});
    SetRendererSortingLayer("Game", 0);
}

void ObjectBrick::ChangeUndoState() {
    auto& p = TheBTUndoParam;
    p.Elapsed = 0;
    UpdatePosition();
    UpdateColorize();
    p.BeginColors.clear();
    p.EndColors.clear();
    for (auto& r : TheRenderers) {
        engine::Color c = r ? r->color : engine::Color::white();
        c.a = 1;
        p.EndColors.push_back(c);
        p.BeginColors.push_back(TheBlockData.IsColorize ? engine::Color::white() : c);
    }
    TheState = State::Undo;
}

void ObjectBrick::tickUndo(float dt) {
    auto& p = TheBTUndoParam;
    p.Elapsed += dt;
    bool done = p.Elapsed >= kUndoFadeTime;
    float f = done ? 1 : p.Elapsed / kUndoFadeTime;
    for (size_t i = 0; i < TheRenderers.size() && i < p.EndColors.size(); ++i)
        if (TheRenderers[i])
            TheRenderers[i]->color = engine::Color::lerp(p.BeginColors[i], p.EndColors[i], f);
    if (HPText) HPText->color = engine::Color::lerp(engine::Color::clear(), engine::Color::white(), f);
    if (done) actReadyState();
}

void ObjectBrick::ChangeAbsorbExtraBallState() {
    gameObject()->setLayer(0);
    TheBTAbsorbExtraBallParam.ReturnVelocity = 0.1f;
    TheBTAbsorbExtraBallParam.MoveTargetPoint = world_ ? world_->Manager().BallReturnPoint : Vec2{};
    TheState = State::AbsorbExtraBall;
}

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
    if (Vec2::dot((p.MoveTargetPoint - n).normalized(), d) <= 0) {
        setPos({p.MoveTargetPoint, 0});
        TheState = State::None;
        engine::destroy(gameObject());
        return;
    }
    setPos({n, 0});
}

void ObjectBrick::OnGameItem(int) {
    HealthPoint = std::max(1, HealthPoint / 2);
    UpdateHPText();
    DoTriggerHit();
}

bool ObjectBrick::TestOverBoard(int, bool& needWarning) {
    needWarning = false;
    if (VertIndex <= 0) {
        if (IsDestroying || IsItem()) {
            Destroy(true);
            return false;
        }
        return true;
    }
    if (VertIndex == 1 && !IsDestroying && !IsItem()) needWarning = true;
    return false;
}

BallContact ObjectBrick::OnTriggerBall(ObjectBall* aBall) {
    BallContact contact = BallContact::Reflect;
    if (IsShielded()) {
        PlaySFX(Constant::AudEffID_BrickIron);
        return contact;
    }
    if (IsItem()) {
        contact = BallContact::PassThrough;
        int t = TheBlockData.ItemTypeInt;
        if (t == Constant::BrickItemTypeFan) {
            PlaySFX(Constant::AudEffID_BrickHit);
            DoTriggerItem();
            contact = BallContact::FanUp;
        } else if (t == Constant::BrickItemTypeWarpEnter) {
            ObjectBrick* exit = world_ ? world_->TheBTStageAppearanceParam.WarpExitBrickInst.get() : nullptr;
            PlaySFX(Constant::AudEffID_BrickHit);
            DoTriggerItem();
            _isItemTriggered = true;
            // Without an exit there is nowhere to warp to: the ball passes through.
            if (!exit) return BallContact::PassThrough;
            exit->DoTriggerItem();
            exit->_isItemTriggered = true;
            return BallContact::Warp;
        } else if (t == Constant::BrickItemTypeWarpExit) {
            return BallContact::PassThrough;
        } else if (t >= Constant::BrickItemTypeExtraBall1 && t <= Constant::BrickItemTypeExtraBall5) {
            if (IsDestroying) return BallContact::PassThrough;
            if (world_) world_->Manager().AddExtraBall(t - 100);
        }
    } else {
        PlaySFX(aBall && aBall->IsImpactBallState ? Constant::AudEffID_Thunder : Constant::AudEffID_BrickHit);
    }
    DamageActionGridCache.clear();
    LastDamageActionFrameCount = static_cast<int>(engine::Time::frameCount());
    onTriggerCommon(aBall ? aBall->AttackPoint : 1, false);
    return contact;
}

void ObjectBrick::OnDamageAction(int attackPoint) {
    if (IsShielded()) return;
    int frame = static_cast<int>(engine::Time::frameCount());
    if (frame != LastDamageActionFrameCount) {
        DamageActionGridCache.clear();
        LastDamageActionFrameCount = frame;
    }
    int key = (HorzIndex << 16) | VertIndex;
    if (!DamageActionGridCache.insert(key).second) return;
    onTriggerCommon(attackPoint, true);
}

void ObjectBrick::onTriggerCommon(int attackPoint, bool fromAction) {
    if (!IsItem()) {
        DoTriggerHit();
        HealthPoint = std::max(0, HealthPoint - attackPoint);
        UpdateHPText();
        UpdateColorize();
        if (HealthPoint < 1 && !IsDestroying) {
            PlaySFX(Constant::AudEffID_BrickDestroy);
            Destroy(true);
        }
        return;
    }
    if (fromAction || !world_) return;
    int t = TheBlockData.ItemTypeInt;
    BoardScene& scene = world_->Scene();
    auto laser = [&](const char* pool, bool scaled) {
        PlaySFX(Constant::AudEffID_ItemLaser);
        BoardEffect::Spawn(scene, pool, pos(),
                           scaled ? Vec3{1, Constant::ScreenYScaleFactor, 1} : Vec3{1, 1, 1});
        DoTriggerItem();
    };
    switch (t) {
        case Constant::BrickItemTypeVLaser:
            laser("ItemLaserVertPool", false);
            break;
        case Constant::BrickItemTypeHLaser:
            laser("ItemLaserHorzPool", false);
            break;
        case Constant::BrickItemTypePLaser:
            laser("ItemLaserPlusPool", false);
            break;
        case Constant::BrickItemTypeCLaser:
            laser("ItemLaserCirclePool", true);
            break;
        case Constant::BrickItemTypeXLaser:
            laser("ItemLaserXPool", true);
            break;
        case Constant::BrickItemTypeThunder:
            DoTriggerItem();
            break;
        case Constant::BrickItemTypeCoin:
        case Constant::BrickItemTypeMana: {
            bool coin = t == Constant::BrickItemTypeCoin;
            PlaySFX(coin ? Constant::AudEffID_UserRewardGet : Constant::AudEffID_GetMana);
            coin ? world_->Manager().OnBeginGetCollectCoin(1) : world_->Manager().OnBeginGetMana(1);
            if (TheCollider) TheCollider->setEnabled(false);
            IsDestroying = true;
            if (world_->InGrid(HorzIndex, VertIndex))
                world_->TheBrickObjects.at(HorzIndex, VertIndex).reset();
            world_->RemoveFromAllBricks(this);
            SetRendererSortingLayer("UI", 10);
            if (auto* trail = BoardEffect::Spawn(scene, "EffFlyTrailPool", pos())) {
                trail->setParent(gameObject(), false);
                trail->transform().setLocalPosition({0, 0, 0});
                TintFlyTrail(trail, coin);
            }
            flight_.active = true;
            flight_.coin = coin;
            flight_.elapsed = 0;
            flight_.from = pos();
            flight_.to = coin ? scene.CollectCoinTarget : scene.ManaTarget;
            return;
        }
        default:
            if (t >= Constant::BrickItemTypeExtraBall1 && t <= Constant::BrickItemTypeExtraBall5) {
                if (IsDestroying) return;
                PlaySFX(Constant::AudEffID_ItemBallPlus);
                if (auto* txt = BoardEffect::Spawn(scene, "ExtraBallTextPool", pos())) {
                    if (auto* tr = txt->getComponentInChildren<engine::TextRenderer>())
                        tr->text = engine::cat("+", t - 100);
                }
                IsDestroying = true;
                world_->RemoveFromAllBricks(this);
                gameObject()->setLayer(0);
                auto& p = TheBTExtraBallParam;
                p = {};
                p.Direction = {0, -1};
                p.TargetYOffset = world_->Manager().BallReturnPoint.y;
                p.BeginYOffset = pos().y;
                p.TargetYDist = p.TargetYOffset - p.BeginYOffset >= 0 ? 1.0f : -1.0f;
                p.MoveTargetPoint = world_->Manager().BallReturnPoint;
                Monmentum = -0.05f;
                if (!TheRenderers.empty() && TheRenderers[0])
                    TheRenderers[0]->transform().setLocalScale({1, 1, 1});
                if (!TheTexts.empty() && TheTexts[0]) TheTexts[0]->transform().setLocalScale({1, 1, 1});
                TheState = State::ExtraBall;
                return;
            }
            break;
    }
    world_->OnProcessItemTypeBrick(HorzIndex, VertIndex, TheBlockData);
    _isItemTriggered = true;
}

void ObjectBrick::TintFlyTrail(engine::GameObject* trail, bool coin) {
    // One trail template serves both flights: warm for coins, cool blue for mana.
    static const engine::Color kCoin[] = {engine::Color::fromHex("#FFF3C0C0"),
                                          engine::Color::fromHex("#FFB83000")};
    static const engine::Color kMana[] = {engine::Color::fromHex("#D2F0FFC0"),
                                          engine::Color::fromHex("#3C8CFF00")};
    const engine::Color* c = coin ? kCoin : kMana;
    std::vector<engine::ParticleSystem*> systems;
    trail->getComponentsInChildren(systems);
    for (auto* ps : systems) {
        if (!ps->sprite.empty()) continue;  // the white sparkles stay white
        ps->color = c[0];
        ps->endColor = c[1];
    }
}

void ObjectBrick::Destroy(bool fromGameLogic) {
    if (IsDestroying) return;
    IsDestroying = true;
    if (fromGameLogic && world_) {
        world_->SendMessage(DestroyObjectBrickMessage(this));
        int a = TheBlockData.ActionTypeInt;
        static const char* kBombPools[] = {"BlockBombCirclePool", "BlockBombVertPool", "BlockBombHorzPool",
                                           "BlockBombPlusPool", "BlockBombXPool"};
        if (a >= Constant::BrickActionTypeBomb && a <= Constant::BrickActionTypeXBomb) {
            PlaySFX(Constant::AudEffID_BlockBomb);
            bool scaled = a == Constant::BrickActionTypeBomb || a == Constant::BrickActionTypeXBomb;
            BoardEffect::Spawn(world_->Scene(), kBombPools[a - Constant::BrickActionTypeBomb], pos(),
                               scaled ? Vec3{1, Constant::ScreenYScaleFactor, 1} : Vec3{1, 1, 1});
        }
        if (!IsItem()) {
            engine::GameObject* fx = BoardEffect::Spawn(world_->Scene(), "BlockDestroyPool", pos());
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

void ObjectBrick::onDestroy() {
    if (!world_) return;
    auto it = world_->Scene().EffectPools.find("EffFlyTrailPool");
    if (it == world_->Scene().EffectPools.end() || !it->second) return;
    for (size_t i = gameObject()->childCount(); i-- > 0;) {
        engine::GameObject* c = gameObject()->child(i);
        if (c->name().find("FlyTrail") != std::string::npos) it->second->giveBack(c);
    }
}

void ObjectBrick::SetOverlay(bool on, engine::Color c, float scale) {
    if (TheRenderers.size() < 2 || !TheRenderers[1]) return;
    auto* r = TheRenderers[1].get();
    r->setEnabled(on);
    r->color = c;
    Vec3 s = _rendererScales.size() > 1 ? _rendererScales[1] : Vec3{1, 1, 1};
    r->transform().setLocalScale(s * scale);
}

void ObjectBrick::DoTriggerHit() {
    if (!HPText) return;
    HPText->transform().setLocalScale({1, 1, 1});
    UpdateColorize();
    hitRunning_ = true;
    hitElapsed_ = -frameDelta_;
}

void ObjectBrick::DoTriggerItem() {
    for (size_t i = 0; i < TheRenderers.size() && i < _rendererScales.size(); ++i)
        if (TheRenderers[i]) TheRenderers[i]->transform().setLocalScale(_rendererScales[i]);
    itemRunning_ = true;
    itemElapsed_ = -frameDelta_;
}

void ObjectBrick::StartAppearanceFlash(float delay) {
    UpdateColorize();
    appearWaiting_ = true;
    appearRunning_ = false;
    appearDelay_ = delay;
    appearElapsed_ = 0;
}

void ObjectBrick::tickFeedback(float dt) {
    if (hitRunning_) {
        hitElapsed_ += dt;
        if (hitElapsed_ < kHitFlashTime) {
            float p = std::max(0.0f, hitElapsed_) / kHitFlashTime;
            if (HPText) HPText->transform().setLocalScale({1 + 0.8f * p, 1 + 0.8f * p, 1});
            if (TheBlockData.IsColorize) {
                engine::Color c = kOverlayColor;
                c.a = 1 - p;
                SetOverlay(true, c, 1 + 0.5f * p);
            }
        } else {
            hitRunning_ = false;
            if (HPText) HPText->transform().setLocalScale({1, 1, 1});
            engine::Color c = kOverlayColor;
            c.a = 0;
            SetOverlay(false, c, 1);
            UpdateColorize();
        }
    }
    if (itemRunning_) {
        itemElapsed_ += dt;
        bool done = itemElapsed_ >= kItemBounceTime;
        float k = done ? 1 : 1 + 0.334f * std::max(0.0f, itemElapsed_) / kItemBounceTime;
        for (size_t i = 0; i < TheRenderers.size() && i < _rendererScales.size(); ++i)
            if (TheRenderers[i]) TheRenderers[i]->transform().setLocalScale(_rendererScales[i] * k);
        if (done) itemRunning_ = false;
    }
    if (appearWaiting_) {
        appearElapsed_ += dt;
        if (appearElapsed_ >= appearDelay_) {
            appearWaiting_ = false;
            appearRunning_ = true;
            appearElapsed_ = -dt;
            if (TheBlockData.IsColorize) SetOverlay(true, kAppearanceColor, 1);
        }
    } else if (appearRunning_) {
        appearElapsed_ += dt;
        if (appearElapsed_ < kAppearFlashTime) {
            if (TheBlockData.IsColorize) {
                engine::Color c = kAppearanceColor;
                c.a = 1 - std::max(0.0f, appearElapsed_) / kAppearFlashTime;
                SetOverlay(true, c, 1);
            }
        } else {
            appearRunning_ = false;
            if (TheBlockData.IsColorize) {
                engine::Color c = kAppearanceColor;
                c.a = 0;
                SetOverlay(false, c, 1);
            }
            UpdateColorize();
        }
    }
    if (flight_.active) {
        flight_.elapsed += dt;
        float v = std::min(1.0f, flight_.elapsed / kFlightTime);
        float e = easeInOutSine(v);
        Vec2 to{flight_.to.x, flight_.to.y};
        Vec2 p = slerp2(flight_.from.xy(), to, e);
        setPos({p, flight_.from.z});
        float s = flight_.coin ? 2 - 1.3f * e : 2 - e;
        transform().setLocalScale({s, s, s});
        if (v >= 1) {
            flight_.active = false;
            if (world_)
                flight_.coin ? world_->Manager().OnEndGetCollectCoin(1) : world_->Manager().OnEndGetMana(1);
            IsDestroying = false;
            Destroy(false);
        }
    }
}
