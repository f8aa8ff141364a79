/*
 * Replaces the ball's physics record, so pointers from an earlier PhysicInst() become invalid.
 */
#include "board/legacy/actor_ball.hpp"

void ActorBall::Create() {
    auto physic = std::make_unique<ActorBallPhysic>();
    physic->SetPosition({0, 0});
    physic->SetDirection({0, 1});
    physic->SetSpeed(1);
    physic_ = std::move(physic);
    actorType_ = ActorType::Ball;
}
