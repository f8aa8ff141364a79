/*
 * Simulates and draws one reward icon's flight. Open resets the state, then fixedUpdate moves
 * _position through _momentum and _velocity while update draws it a little ahead, by the time
 * since the last fixed step. update also ends the launch by setting _stateNumber to 1, after which
 * fixedUpdate homes in on the target. Either one can end the flight through Finish, and flying_
 * keeps both idle outside a flight.
 */
#include "data/user_reward_item.hpp"

#include <cmath>

#include "data/data_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "foundation/selector.hpp"

namespace {

// Unit vector in x and y; zero for a zero vector, so the pass test never sees NaN.
engine::Vec3 unitXY(engine::Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(len > 0)) return {0, 0, 0};
    return {v.x / len, v.y / len, 0};
}

float distanceXY(engine::Vec3 a, engine::Vec3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// The direction to the target no longer agrees with the homing direction.
bool passed(engine::Vec3 from, engine::Vec3 target, engine::Vec3 direction) {
    // The sign of the dot product decides. With direction (1, 0) and the target at x = 5, x = 4
    // gives 1 and flies on; x = 5 gives 0 and x = 6 gives -1, and both count as passed.
    const engine::Vec3 u = unitXY({target.x - from.x, target.y - from.y, 0});
    return u.x * direction.x + u.y * direction.y <= 0;
}

// Rises fast and then levels off: u = 0 gives a, and u = 1 stops about 0.1% short of b.
float easeOutExpo(float a, float b, float u) {
    return a + (b - a) * (1.0f - std::pow(2.0f, -10.0f * u));
}

}  // namespace

void UserRewardItem::visitFields(engine::FieldVisitor& v) {
    v.field("RewardIconRoots", RewardIconRoots);
}

void UserRewardItem::onEnable() {
    transform().setLocalScale({kStartScale, kStartScale, kStartScale});
}

// Opening again in mid-flight restarts it and drops the earlier completion without calling it.
void UserRewardItem::Open(engine::Vec3 fromPos, engine::Vec3 targetPos,
                          std::optional<PackedUnifiedInventoryItem> aInventoryItem,
                          std::function<void()> onCompleteAction) {
    _position = fromPos;
    _targetPosition = targetPos;
    _inventoryItem = std::move(aInventoryItem);
    _onCompleteAction = std::move(onCompleteAction);
    _stateNumber = 0;
    _momentum = _velocity = _direction = {0, 0, 0};
    launched_ = homingStarted_ = firstFrameSeen_ = false;
    flying_ = true;
    transform().setPosition(fromPos);
    transform().setLocalScale({kStartScale, kStartScale, kStartScale});
    for (auto& root : RewardIconRoots)
        if (auto* r = root.get()) r->setActive(false);
    // The icon appears one frame later; the Ref makes the call do nothing if the component is gone
    // by then.
    engine::callNextFrame(gameObject(), [self = engine::Ref<UserRewardItem>(this)] {
        if (auto* s = self.get()) s->ShowIcon();
    });
}

void UserRewardItem::ShowIcon() {
    if (!_inventoryItem) return;
    auto root = [this](size_t i) { return i < RewardIconRoots.size() ? RewardIconRoots[i].get() : nullptr; };
    if (_inventoryItem->ItemType == UnifiedInventoryItemType::GameItem) {
        auto* r = root(1);
        if (!r) return;
        // Shown before the lookups below, so a failed lookup leaves the icon visible with the
        // sprite it already had.
        r->setActive(true);
        if (r->childCount() < 2 || DataManager::IsInstanceNull()) return;
        auto* sprite = r->child(1)->getComponent<engine::SpriteRenderer>();
        const auto* dm = DataManager::Instance();
        auto row = dm->RawItemDataCollection.DataDict.find(_inventoryItem->ID ? *_inventoryItem->ID : "");
        if (!sprite || row == dm->RawItemDataCollection.DataDict.end() || !row->second->SpritePath) return;
        auto view = dm->RawDataItemCollection.ViewDict.find(*row->second->SpritePath);
        if (view != dm->RawDataItemCollection.ViewDict.end()) sprite->sprite = view->second;
    } else if (_inventoryItem->ItemType == UnifiedInventoryItemType::Currency) {
        if (auto* r = root(0)) r->setActive(true);
    }
}

void UserRewardItem::fixedUpdate() {
    if (!flying_) return;
    const float h = engine::Time::fixedDeltaTime();
    if (!launched_) {
        const float r = Selector::RandomRange(0.5f, 1.0f);
        const float s = Selector::DiceRandom(0.5f) ? 1.0f : -1.0f;
        const float y = Selector::RandomRange(4.5f, 5.5f);
        // Momentum, not speed: divided by kMass, 4.5 upward becomes 15 units per second.
        _momentum = {r * s, y, 0};
        launched_ = true;
    }
    if (_stateNumber == 0) {
        _momentum.y += kGravity * h;
        _velocity = {_momentum.x / kMass, _momentum.y / kMass, 0};
        _position = {_position.x + _velocity.x * h, _position.y + _velocity.y * h, _position.z};
        return;
    }
    // Runs once, on the first fixed step after update switched the state. The launch momentum is
    // dropped and the direction stays fixed from here on, which is what makes the pass test
    // meaningful.
    if (!homingStarted_) {
        _direction = unitXY({_targetPosition.x - _position.x, _targetPosition.y - _position.y, 0});
        _momentum.x = _momentum.y = 0;
        homingStarted_ = true;
    }
    _momentum.x += _direction.x * kHomingPush * h;
    _momentum.y += _direction.y * kHomingPush * h;
    _velocity = {_momentum.x / kMass, _momentum.y / kMass, 0};
    const engine::Vec3 next{_position.x + _velocity.x * h, _position.y + _velocity.y * h, _position.z};
    // Tested before the step is stored, so the icon ends exactly on the target instead of beyond
    // it.
    if (passed(next, _targetPosition, _direction)) {
        _velocity = {0, 0, 0};
        _position = _targetPosition;
        Finish();
        return;
    }
    _position = next;
}

void UserRewardItem::update() {
    if (!flying_) return;
    // The clock starts at the first drawn frame, not in Open, so a wait between them does not
    // shorten the launch.
    if (!firstFrameSeen_) {
        firstFrameSeen_ = true;
        startTime_ = engine::Time::time();
    }
    const float t = static_cast<float>(engine::Time::time() - startTime_);
    if (t > kMaxFlightSeconds) {
        _position = _targetPosition;
        Finish();
        return;
    }
    const float lag = engine::Time::timeSinceFixedStep();
    if (_stateNumber == 0) {
        if (t / kLaunchSeconds > 1) {
            // The distance at the end of the launch is the base for the shrinking during homing.
            startDistance_ = distanceXY(_position, _targetPosition);
            transform().setPosition(_position);
            transform().setLocalScale({1, 1, 1});
            _stateNumber = 1;
            return;
        }
        const float k = easeOutExpo(kStartScale, 1, t / kLaunchSeconds);
        transform().setPosition({_position.x + _velocity.x * lag, _position.y + _velocity.y * lag,
                                 transform().position().z});
        transform().setLocalScale({k, k, k});
        return;
    }
    const engine::Vec3 p{_position.x + _velocity.x * lag, _position.y + _velocity.y * lag, _position.z};
    // The drawn position may run past the target before the simulation does; the icon then holds
    // its last place until the fixed step finishes the flight.
    if (homingStarted_ && passed(p, _targetPosition, _direction)) return;
    // Falls from 1 towards 0 on approach, so the icon shrinks, mostly near the end: half way the
    // scale is still about 0.97, at a tenth about 0.5.
    const float u = startDistance_ > 0 ? distanceXY(_position, _targetPosition) / startDistance_ : 0;
    const float k = easeOutExpo(kStartScale, 1, u);
    transform().setPosition(p);
    transform().setLocalScale({k, k, k});
}

// flying_ is cleared and both callbacks are taken out of the members first, because the completion
// may open the item again or replace them. The give-back runs last.
void UserRewardItem::Finish() {
    flying_ = false;
    transform().setPosition(_targetPosition);
    auto done = std::move(_onCompleteAction);
    _onCompleteAction = nullptr;
    auto back = ReturnAction;
    if (done) done();
    if (back) back();
}
