#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"

namespace engine {

// A simple particle system in world space: bursts and a rate, random lifetime/speed/size in ranges,
// gravity, colour and size over life, a start delay and a switch for emission.
class ParticleSystem : public Renderer {
public:
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    float startDelay = 0;
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
    float speedMin = 2, speedMax = 4;
    float sizeMin = 0.1f, sizeMax = 0.2f;
    float endSizeScale = 0;  // size multiplier at the end of life
    Color endColor{1, 1, 1, 0};
    Vec2 gravity{0, -9.81f};
    float rateOverTime = 0;
    std::vector<float> burstTimes;
    std::vector<int> burstCounts;
    float shapeRadius = 0;
    float shapeAngle = 360;  // spread (degrees) around the object's up direction
    int maxParticles = 500;  // at most kParticleLimit
    static constexpr int kParticleLimit = 20000;
    std::string sprite;  // empty: a soft round dot
    bool emissionEnabled = true;

    void play();
    // Stops emitting; existing particles live out their lives (or vanish with clear).
    void stop(bool clear = false);
    void clear() { particles_.clear(); }
    // Emits `n` particles now.
    void emit(int n);
    bool isPlaying() const { return playing_; }
    // Playing or with particles left; with children, any child system counts too.
    bool isAlive(bool withChildren = true) const;
    size_t particleCount() const { return particles_.size(); }
    // Advances the simulation (update() does this with the frame's delta).
    void simulate(float dt);

    void awake() override;
    void update() override;
    void draw(DrawContext& ctx) override;
    void visitFields(FieldVisitor& v) override;

private:
    struct Particle {
        Vec2 pos, vel;
        float age, life, size;
    };
    float rnd(float a, float b);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0, rateAcc_ = 0;
    size_t nextBurst_ = 0;
    uint64_t rng_ = 0;
};

}  // namespace engine
