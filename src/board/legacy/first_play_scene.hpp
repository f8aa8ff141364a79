#pragma once
// Scripts of the first-play prototype scene, which tried out ball motion with circle casts. Only the
// prototype scene (assets/ui/scenes/first_play.json, shown by brickvolley-first-play) uses them.
#include "board/legacy/prototype_cast.hpp"
#include "engine/core/object.hpp"

// Sets the prototype scene's frame pace and wakes the tween queue before anything relies on it.
class FirstPlaySceneStarter : public engine::Component {
public:
    static constexpr int kTargetFrameRate = 99;
    void awake() override;
};

// A ball that casts once per wall: it flies straight to the contact, is put on it, reflects and casts
// again. Its direction is the x and y of a random unit vector in space, so its pace varies per ball.
class FirstPlaySceneCircle : public engine::Component {
public:
    static constexpr float kCastDistance = 999;
    float Radius = 0.13f;
    float Speed = 1;

    void start() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

    // Sets off from where it stands (start() does so with the random direction).
    void Launch(engine::Vec2 direction);
    engine::Vec2 Direction() const { return direction_; }

private:
    void Cast();

    engine::Vec2 direction_;
    bool hasHit_ = false;
    legacy::KeptHit hit_;
};

// The same idea with a 16-hit cast: it skips the collider it last touched, and where two hits share
// their contact point (a corner) it leaves along the normalised sum of both normals.
class FirstPlaySceneNewBall : public engine::Component {
public:
    static constexpr float kRadius = 0.13f;
    static constexpr int kMaxHits = 16;
    static constexpr float kCastDistance = 9999;
    float Speed = 1;

    void start() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

    // Sets off from where it stands (start() does so with the random direction).
    void Launch(engine::Vec2 direction);
    engine::Vec2 Direction() const { return direction_; }
    // Bounces off corners so far (the normal-sum rule).
    int CornerCount() const { return corners_; }

private:
    void Cast();

    engine::Vec2 direction_;
    bool hasTarget_ = false;
    legacy::KeptHit target_;
    bool hasLast_ = false;
    legacy::KeptHit last_;
    int corners_ = 0;
};

// Registers the prototype scripts by name, for the prototype scene; the game never calls it.
void RegisterLegacyComponents();
