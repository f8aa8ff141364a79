#pragma once
#include "engine/anim/animated_targets.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

// A rectangle's data, tinted and faded by the animator: a component from outside the engine's modules, for
// the content tests.
class DemoBox : public engine::Component, public engine::AnimatedColor, public engine::AnimatedAlpha {
public:
    engine::Vec2 size{100, 100};
    engine::Color color = engine::Color::white();
    float alpha = 1;  // group alpha: multiplies this box and the boxes below it

    void visitFields(engine::FieldVisitor& v) override {
        v.field("size", size);
        v.field("color", color);
        v.field("alpha", alpha);
    }
    engine::Color animatedColor() const override { return color; }
    void setAnimatedColor(engine::Color c) override { color = c; }
    float animatedAlpha() const override { return alpha; }
    void setAnimatedAlpha(float a) override { alpha = a; }
};
