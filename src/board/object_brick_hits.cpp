// The brick's hit rules: what a ball's contact or an item's blast does to it, and what the ball does next.
#include "board/object_brick.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_effect.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

using engine::Vec2;
using engine::Vec3;
using engine::bt::Status;

// Damage and item effects are side effects; the return value only tells the ball how to go on. A
// shielded brick reflects the ball and loses nothing. The warp items and an extra-ball brick that
// is already being destroyed return early and never reach onTriggerCommon, while a fan still goes
// through it after its own sound and trigger.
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
            // A ball touching the brick while it is being destroyed must not add the extra balls
            // again.
            if (IsDestroying) return BallContact::PassThrough;
            if (world_) world_->Play().AddExtraBall(t - 100);
        }
    } else {
        PlaySFX(aBall && aBall->IsImpactBallState ? Constant::AudEffID_Thunder : Constant::AudEffID_BrickHit);
    }
    // A direct contact empties the set of blasted cells and stamps the frame, so a blast later in
    // the same frame can still damage a cell that was in the set.
    DamageActionGridCache.clear();
    LastDamageActionFrameCount = static_cast<int>(engine::Time::frameCount());
    onTriggerCommon(aBall ? aBall->AttackPoint : 1, false);
    return contact;
}

// Lets a blast damage a cell once per frame, however many times it is reported, unless a ball
// contact empties the set in between.
void ObjectBrick::OnDamageAction(int attackPoint) {
    if (IsShielded()) return;
    int frame = static_cast<int>(engine::Time::frameCount());
    if (frame != LastDamageActionFrameCount) {
        DamageActionGridCache.clear();
        LastDamageActionFrameCount = frame;
    }
    // Column and row are packed into one number: column 3, row 5 gives 3 x 65536 + 5 = 196613. A
    // failed insert means the cell has already been damaged.
    int key = (HorzIndex << 16) | VertIndex;
    if (!DamageActionGridCache.insert(key).second) return;
    onTriggerCommon(attackPoint, true);
}

void ObjectBrick::onTriggerCommon(int attackPoint, bool fromAction) {
    if (!IsItem()) {
        DoTriggerHit();
        // Health stops at zero: 3 health hit for 5 leaves 0, not -2.
        HealthPoint = std::max(0, HealthPoint - attackPoint);
        UpdateHPText();
        UpdateColorize();
        // Hits can still arrive while the brick is being destroyed, so the flag keeps Destroy from
        // running again.
        if (HealthPoint < 1 && !IsDestroying) {
            PlaySFX(Constant::AudEffID_BrickDestroy);
            Destroy(true);
        }
        return;
    }
    // Blasts do not set items off; only a ball's contact gets past this point.
    if (fromAction || !world_) return;
    int t = TheBlockData.ItemTypeInt;
    BoardScene& scene = world_->Scene();
    auto laser = [&](BoardEffectPool pool, bool scaled) {
        PlaySFX(Constant::AudEffID_ItemLaser);
        BoardEffect::Spawn(scene, pool, pos(),
                           scaled ? Vec3{1, Constant::ScreenYScaleFactor, 1} : Vec3{1, 1, 1});
        DoTriggerItem();
    };
    switch (t) {
        case Constant::BrickItemTypeVLaser:
            laser(BoardEffectPool::ItemLaserVert, false);
            break;
        case Constant::BrickItemTypeHLaser:
            laser(BoardEffectPool::ItemLaserHorz, false);
            break;
        case Constant::BrickItemTypePLaser:
            laser(BoardEffectPool::ItemLaserPlus, false);
            break;
        case Constant::BrickItemTypeCLaser:
            laser(BoardEffectPool::ItemLaserCircle, true);
            break;
        case Constant::BrickItemTypeXLaser:
            laser(BoardEffectPool::ItemLaserX, true);
            break;
        case Constant::BrickItemTypeThunder:
            DoTriggerItem();
            break;
        case Constant::BrickItemTypeCoin:
        case Constant::BrickItemTypeMana:
            // Coins, mana and extra balls return before the shared tail, so they neither call
            // OnProcessItemTypeBrick nor set _isItemTriggered here.
            StartCounterFlight(t == Constant::BrickItemTypeCoin);
            return;
        default:
            if (t >= Constant::BrickItemTypeExtraBall1 && t <= Constant::BrickItemTypeExtraBall5) {
                if (IsDestroying) return;
                StartExtraBallFlight(t - 100);
                return;
            }
            break;
    }
    world_->OnProcessItemTypeBrick(HorzIndex, VertIndex, TheBlockData);
    _isItemTriggered = true;
}
