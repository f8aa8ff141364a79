#pragma once
// The pooled reward icon that flies from where a reward was granted to its counter: it pops up with a
// random sideways kick, falls back under gravity while it grows, then homes in on the target and calls
// back once on arrival. The flight runs on the fixed step; the drawing interpolates at the frame rate.
#include <functional>
#include <optional>
#include <vector>

#include "data/packed_records.hpp"
#include "engine/core/object.hpp"

class UserRewardItem : public engine::Component {
public:
    static constexpr float kGravity = -12.81f;
    static constexpr float kMass = 0.3f;
    static constexpr float kLaunchSeconds = 0.54f;
    static constexpr float kHomingPush = 15.0f;
    static constexpr float kStartScale = 0.01f;
    // A flight still going after this much game time ends and calls back, so nothing waits forever.
    static constexpr float kMaxFlightSeconds = 5.0f;

    // [0] the currency icon, [1] the item icon, whose second child shows the item's sprite.
    std::vector<engine::Ref<engine::GameObject>> RewardIconRoots;
    // Gives the icon back to the pool it came from; set by whoever takes it.
    std::function<void()> ReturnAction;

    // Starts a flight from fromPos to targetPos; without an entry it flies invisible.
    void Open(engine::Vec3 fromPos, engine::Vec3 targetPos, std::optional<PackedUnifiedInventoryItem> aInventoryItem,
              std::function<void()> onCompleteAction);

    int StateNumber() const { return _stateNumber; }
    bool Flying() const { return flying_; }
    engine::Vec3 SimulatedPosition() const { return _position; }
    engine::Vec3 TargetPosition() const { return _targetPosition; }

    void onEnable() override;
    void fixedUpdate() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void ShowIcon();
    void Finish();

    std::optional<PackedUnifiedInventoryItem> _inventoryItem;
    engine::Vec3 _position{}, _velocity{}, _momentum{}, _targetPosition{}, _direction{};
    int _stateNumber = 0;
    std::function<void()> _onCompleteAction;
    bool flying_ = false;
    bool launched_ = false;       // the launch momentum was drawn
    bool homingStarted_ = false;  // the homing direction was fixed
    bool firstFrameSeen_ = false;
    double startTime_ = 0;
    float startDistance_ = 0;
};
