/*
 * Emits, moves and draws short-lived particles in world space. play resets the clock and burst
 * position; each update hands the frame's delta to simulate, which moves the living particles,
 * then emits the bursts and the steady rate due in that step. emit is the one place where
 * particles are added, so the cap holds for all of them. draw turns the survivors into one batch
 * of triangles.
 */
#include "engine/render/particle_system.hpp"

#include <SDL.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/sprites.hpp"

namespace engine {

void ParticleSystem::visitFields(FieldVisitor& v) {
    Renderer::visitFields(v);
    v.field("duration", duration);
    v.field("looping", looping);
    v.field("playOnAwake", playOnAwake);
    v.field("startDelay", startDelay);
    v.field("lifetimeMin", lifetimeMin);
    v.field("lifetimeMax", lifetimeMax);
    v.field("speedMin", speedMin);
    v.field("speedMax", speedMax);
    v.field("sizeMin", sizeMin);
    v.field("sizeMax", sizeMax);
    v.field("endSizeScale", endSizeScale);
    v.field("endColor", endColor);
    v.field("gravity", gravity);
    v.field("rateOverTime", rateOverTime);
    v.field("burstTimes", burstTimes);
    v.field("burstCounts", burstCounts);
    v.field("shapeRadius", shapeRadius);
    v.field("shapeAngle", shapeAngle);
    v.field("maxParticles", maxParticles);
    v.field("sprite", sprite);
    v.field("emissionEnabled", emissionEnabled);
}

float ParticleSystem::rnd(float a, float b) {
    // Zero marks an unseeded state, which xorshift could never leave. Mixing in the instance id
    // gives systems that share a fixed seed different sequences.
    if (rng_ == 0) {
        const RunOptions& o = Engine::get().options();
        rng_ = (o.seedFixed ? o.seed : 0x9E3779B97F4A7C15ull) ^ (instanceId() * 0xBF58476D1CE4E5B9ull) ^ 1;
    }
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 24 bits fit a float exactly, so t is at least 0 and stays below 1.
    float t = static_cast<float>(rng_ >> 40) / static_cast<float>(1ull << 24);
    return a + (b - a) * t;
}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

// Restarts the clock and the bursts but leaves living particles alone.
void ParticleSystem::play() {
    playing_ = true;
    elapsed_ = 0;
    rateAcc_ = 0;
    nextBurst_ = 0;
}

void ParticleSystem::stop(bool clearAll) {
    playing_ = false;
    if (clearAll) particles_.clear();
}

void ParticleSystem::emit(int n) {
    Vec2 origin = transform().position().xy();
    // Angles count from +x, so an unrotated object needs 90 degrees to point up.
    float up = transform().rotation() + 90;
    // The cap comes from content data: keep it sane.
    int cap = std::clamp(maxParticles, 0, kParticleLimit);
    int room = std::max(0, cap - static_cast<int>(particles_.size()));
    // With a cap of 500 and 495 alive, a request for 20 adds 5.
    n = std::min(n, room);
    for (int i = 0; i < n; ++i) {
        float ang = (up + rnd(-shapeAngle * 0.5f, shapeAngle * 0.5f)) * kDeg2Rad;
        Vec2 dir{std::cos(ang), std::sin(ang)};
        // The square root spreads starts evenly over the area; a plain random radius would crowd
        // the centre.
        float r = shapeRadius > 0 ? shapeRadius * std::sqrt(rnd(0, 1)) : 0;
        Particle p;
        p.pos = origin + dir * r;
        p.vel = dir * rnd(speedMin, speedMax);
        p.age = 0;
        // The minimum keeps draw's division by life valid.
        p.life = std::max(0.01f, rnd(lifetimeMin, lifetimeMax));
        p.size = rnd(sizeMin, sizeMax);
        particles_.push_back(p);
    }
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    // Moving comes before emission, so new particles start this frame at age 0, exactly where they
    // were emitted.
    for (auto& p : particles_) {
        p.age += dt;
        p.vel += gravity * dt;
        p.pos += p.vel * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!playing_) return;
    float before = elapsed_;
    elapsed_ += dt;
    float t0 = before - startDelay, t1 = elapsed_ - startDelay;
    if (t1 < 0) return;
    float cycle = std::max(duration, 1e-3f);
    if (!looping && t0 >= cycle) {
        playing_ = false;
        return;
    }
    if (emissionEnabled) {
        // Bursts whose time falls in this step, once per cycle.
        float c0 = std::max(t0, 0.0f), c1 = looping ? t1 : std::min(t1, cycle);
        float local = c1;
        if (looping) {
            // With a duration of 1, a step from 0.9 to 1.2 crosses into a new cycle: the old
            // cycle's remaining bursts fire, the index returns to 0, and local becomes 0.2 for the
            // new cycle's bursts.
            float k0 = std::floor(c0 / cycle), k1 = std::floor(c1 / cycle);
            if (k1 > k0) {
                for (; nextBurst_ < burstTimes.size(); ++nextBurst_)
                    emit(nextBurst_ < burstCounts.size() ? burstCounts[nextBurst_] : 0);
                nextBurst_ = 0;
            }
            local = c1 - k1 * cycle;
        }
        // Stops at the first burst still to come, so burstTimes must be in ascending order. A time
        // without a matching count emits nothing.
        for (; nextBurst_ < burstTimes.size() && burstTimes[nextBurst_] <= local + 1e-6f; ++nextBurst_)
            emit(nextBurst_ < burstCounts.size() ? burstCounts[nextBurst_] : 0);
        if (rateOverTime > 0) {
            // The fraction is carried over: at a rate of 10 and steps of 0.016, the seventh step
            // reaches 1.12, emits one and keeps 0.12.
            rateAcc_ += (c1 - c0) * rateOverTime;
            int n = static_cast<int>(rateAcc_);
            rateAcc_ -= n;
            emit(n);
        }
    }
    if (!looping && t1 >= cycle) playing_ = false;
}

bool ParticleSystem::isAlive(bool withChildren) const {
    if (playing_ || !particles_.empty()) return true;
    if (!withChildren) return false;
    std::vector<ParticleSystem*> kids;
    gameObject()->getComponentsInChildren(kids);
    for (auto* k : kids)
        if (k != this && k->isAlive(false)) return true;
    return false;
}

void ParticleSystem::draw(DrawContext& ctx) {
    if (particles_.empty() || !ctx.painter->renderer()) return;
    SDL_Texture* tex = sprite.empty() ? Sprites::dot() : Sprites::texture(sprite, 32, 32);
    std::vector<Painter::Vert> v;
    v.reserve(particles_.size() * 6);
    for (auto& p : particles_) {
        float t = p.age / p.life;
        Color c = Color::lerp(color, endColor, t);
        float half = p.size * (1 + (endSizeScale - 1) * t) * 0.5f;
        if (c.a <= 0 || half <= 0) continue;
        // Two opposite corners are mapped and the other two borrow their x and y, so the squares
        // stay aligned with the screen.
        Vec2 a = ctx.worldToScreen.apply(p.pos + Vec2{-half, half});
        Vec2 b = ctx.worldToScreen.apply(p.pos + Vec2{half, -half});
        Painter::Vert q[6] = {{a, c, {0, 0}}, {{b.x, a.y}, c, {1, 0}}, {b, c, {1, 1}},
                              {a, c, {0, 0}}, {b, c, {1, 1}},          {{a.x, b.y}, c, {0, 1}}};
        v.insert(v.end(), q, q + 6);
    }
    ctx.painter->triangles(tex, v.data(), static_cast<int>(v.size()));
}

}  // namespace engine
