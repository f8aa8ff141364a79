#pragma once
#include <memory>
#include <string>

#include "foundation/message.hpp"
#include "board/legacy/actor.hpp"

// A ball of the actor layer: a physics record and nothing that moves it.
class ActorBall final : public IActor, public IContact {
public:
    // A fresh physics record at the origin heading straight up at speed 1; the type becomes Ball.
    void Create();
    void SendMessage(const IMessage&) {}

    int64_t UID() const override { return uid_; }
    // Set by the manager that made the actor, to the id it is filed under.
    void SetUID(int64_t uid) { uid_ = uid; }
    bool IsDestroying() const override { return isDestroying_; }
    const std::string& DataID() const override { return dataID_; }
    ActorType TheActorType() const override { return actorType_; }
    TeamType TheTeamType() const override { return teamType_; }
    void Update(float) override {}
    void Destroy() override { isDestroying_ = true; }
    void OnDestroy() override {}
    ActorPhysic* PhysicInst() const override { return physic_.get(); }

private:
    int64_t uid_ = 0;
    bool isDestroying_ = false;
    std::string dataID_;
    ActorType actorType_ = ActorType::Ball;
    TeamType teamType_ = TeamType::Ally;
    std::unique_ptr<ActorPhysic> physic_;
};
