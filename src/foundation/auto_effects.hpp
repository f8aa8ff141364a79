#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

// Ends its effect object once the animator has left the state FullNameStringHash names (checked every
// frame from the frame after the object is switched on). A set DestroyAction replaces the destruction:
// pooled effects give themselves back through it.
class AutoAnimatorDestroyer : public engine::Component {
public:
    engine::Ref<engine::Animator> TheAnimator;
    int FullNameStringHash = 0;
    std::function<void(AutoAnimatorDestroyer*)> DestroyAction;

    void Destroy();
    void awake() override;
    void onEnable() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("FullNameStringHash", FullNameStringHash); }

private:
    engine::Routine Watch();
};

// Ends its effect object in the frame after its particles (children included) have died out.
class AutoParticleDestroyer : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> ThisParticleSystem;
    std::function<void(AutoParticleDestroyer*)> DestroyAction;

    void Destroy();
    void awake() override;
    void onEnable() override;

private:
    engine::Routine Watch();
};

// A floating number: hidden when switched on, shown one frame after Init sets it.
class ScoreTextInst : public engine::Component {
public:
    engine::Ref<engine::TextRenderer> TheText;
    engine::Ref<AutoAnimatorDestroyer> TheAutoAnimatorDestroyer;

    // Shows "+value" (needPlus) or "value" on the next frame.
    void Init(int value, bool needPlus);
    void onEnable() override;
    void visitFields(engine::FieldVisitor& v) override {
        v.field("TheText", TheText);
        v.field("TheAutoAnimatorDestroyer", TheAutoAnimatorDestroyer);
    }

private:
    engine::Routine Show(int value, bool needPlus);
};

// Particle systems switched together: Root's object as a whole, Particles for per-member settings.
struct ParticleSystemSet {
    engine::Ref<engine::ParticleSystem> Root;
    std::vector<engine::Ref<engine::ParticleSystem>> Particles;
};

// Moves its object onto TargetTransform's x and y (keeping its parent's z) each time it is switched on.
// With all three UI references set it does nothing.
class PositionEnableSetter : public engine::Component {
public:
    engine::Ref<engine::GameObject> TargetTransform;
    engine::Ref<engine::ui::RectTransform> TargetRTTransform;
    engine::Ref<engine::ui::Canvas> TargetCanvas;
    engine::Ref<engine::ui::RectTransform> ThisRTTransform;

    void onEnable() override;
    void visitFields(engine::FieldVisitor& v) override {
        v.field("TargetTransform", TargetTransform);
        v.field("TargetRTTransform", TargetRTTransform);
        v.field("TargetCanvas", TargetCanvas);
        v.field("ThisRTTransform", ThisRTTransform);
    }
};

// Runs emitter 0 of TargetParticles clockwise around the border of TargetRTTrans (in the button's canvas
// space), starting at the top-left corner each time it is switched on; the emitters start half a second
// after the switch-on. A button of zero size leaves the emitter where it is.
class UIButtonParticleLead : public engine::Component {
public:
    static constexpr float kStartDelay = 0.5f;

    std::vector<engine::Ref<engine::ParticleSystem>> TargetParticles;
    engine::Ref<engine::ui::RectTransform> TargetRTTrans;
    float Velocity = 1;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;
    // Moves the emitter `d` along the border from where it stands.
    void Travel(float d);
    void visitFields(engine::FieldVisitor& v) override {
        v.field("TargetParticles", TargetParticles);
        v.field("TargetRTTrans", TargetRTTrans);
        v.field("Velocity", Velocity);
    }

    engine::Rect _calcRect;
    int _rectState = 0;
    float _totalDist = 0;

private:
    void CalcRect();
    void SetEmission(bool on);
    engine::ParticleSystem* Lead() const;
    engine::TweenId startCall_ = 0;
};
