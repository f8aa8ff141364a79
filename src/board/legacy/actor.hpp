#pragma once
#include <cstdint>
#include <string>

#include "engine/core/math.hpp"

// The earlier actor layer, kept beside the world; no flow of the game creates these objects.

enum class ActorType { Ball = 0, Brick = 1 };
enum class TeamType { Ally = 0, Enemy = 1 };

// Where an actor is, where it heads and how fast.
class ActorPhysic {
public:
    virtual ~ActorPhysic() = default;
    virtual engine::Vec2 Position() const = 0;
    virtual void SetPosition(engine::Vec2 value) = 0;
    virtual engine::Vec2 Direction() const = 0;
    virtual void SetDirection(engine::Vec2 value) = 0;
    virtual float Speed() const = 0;
    virtual void SetSpeed(float value) = 0;
};

class ActorBallPhysic final : public ActorPhysic {
public:
    engine::Vec2 Position() const override { return position_; }
    void SetPosition(engine::Vec2 value) override { position_ = value; }
    engine::Vec2 Direction() const override { return direction_; }
    void SetDirection(engine::Vec2 value) override { direction_ = value; }
    float Speed() const override { return speed_; }
    void SetSpeed(float value) override { speed_ = value; }

private:
    engine::Vec2 position_;
    engine::Vec2 direction_;
    float speed_ = 0;
};

class IActor {
public:
    virtual ~IActor() = default;
    virtual int64_t UID() const = 0;
    virtual bool IsDestroying() const = 0;
    virtual const std::string& DataID() const = 0;
    virtual ActorType TheActorType() const = 0;
    virtual TeamType TheTeamType() const = 0;
    virtual void Update(float delta) = 0;
    // Marks the actor; its manager removes it at the next FlushDestroys.
    virtual void Destroy() = 0;
    // Called by the manager as the actor is removed.
    virtual void OnDestroy() = 0;
};

class IContact {
public:
    virtual ~IContact() = default;
    virtual ActorPhysic* PhysicInst() const = 0;
};
