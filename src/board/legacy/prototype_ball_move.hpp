#pragma once
#include "board/legacy/prototype_cast.hpp"
#include "engine/core/object.hpp"

// A large test ball of the prototype scene: it looks ahead every frame, remembers the contact plane of
// a new collider, and once its leading edge crosses that plane it is put back on it and reflects.
class BallMoveTest : public engine::Component {
public:
    static constexpr float kLookAhead = 20;
    float Radius = 0.875f;
    float Speed = 10;
    engine::Vec2 StartDirection{1, 1};

    void start() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

    engine::Vec2 Direction() const { return direction_; }

private:
    engine::Vec2 direction_;
    bool pending_ = false;
    legacy::KeptHit hit_;
    engine::Vec2 reflected_;
};
