#pragma once
#include <string>

#include "engine/anim/animated_targets.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/text_block.hpp"

namespace engine::ui {

class RectTransform;

// Something a canvas draws in its RectTransform, and a possible target of pointer hits. The animator tints
// and fades it through AnimatedColor.
class Graphic : public Component, public AnimatedColor {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied into the colour while drawing (button press states), so `color` stays the animator's.
    Color stateTint = Color::white();

    RectTransform* rectTransform();
    // Draws with `toScreen` = this object's local (pivot-relative) space -> screen pixels.
    virtual void drawGraphic(Painter& painter, const Affine2& toScreen, float alpha) = 0;
    // Whether a point in local space hits it.
    virtual bool hit(Vec2 local);
    void visitFields(FieldVisitor& v) override {
        v.field("color", color);
        v.field("raycastTarget", raycastTarget);
    }
    Color animatedColor() const override { return color; }
    void setAnimatedColor(Color c) override { color = c; }

protected:
    Color drawColor(float alpha) const {
        Color c = color * stateTint;
        c.a *= alpha;
        return c;
    }

private:
    Ref<RectTransform> rect_;
};

class Image : public Graphic, public AnimatedSprite {
public:
    std::string sprite;  // empty: a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;  // sliced borders are divided by it

    // Sizes the rectangle to the sprite's own size.
    void setNativeSize();
    void setAnimatedSprite(std::string_view name) override { sprite = name; }
    void drawGraphic(Painter& painter, const Affine2& toScreen, float alpha) override;
    void visitFields(FieldVisitor& v) override {
        Graphic::visitFields(v);
        v.field("sprite", sprite);
        // "type" names the component in content files, so the image type goes by another name.
        v.field("imageType", type);
        v.field("fillMethod", fillMethod);
        v.field("fillOrigin", fillOrigin);
        v.field("fillAmount", fillAmount);
        v.field("fillClockwise", fillClockwise);
        v.field("preserveAspect", preserveAspect);
        v.field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    }
};

class Text : public Graphic {
public:
    std::string text;
    std::string font = "Body";
    std::string material;  // text style: outline and shadow preset
    float fontSize = 32;
    TextAlign alignment = TextAlign::Center;
    bool wrap = true;
    int maxVisibleCharacters = -1;
    float lineSpacing = 1;

    Text() { raycastTarget = false; }
    // Height the text needs at the rectangle's width (canvas pixels); works without a renderer.
    float preferredHeight();
    float preferredWidth();
    int characterCount() const { return TextBlock::countCharacters(text); }
    void drawGraphic(Painter& painter, const Affine2& toScreen, float alpha) override;
    void visitFields(FieldVisitor& v) override {
        Graphic::visitFields(v);
        v.field("text", text);
        v.field("font", font);
        v.field("material", material);
        v.field("fontSize", fontSize);
        v.field("alignment", alignment);
        v.field("wrap", wrap);
        v.field("maxVisibleCharacters", maxVisibleCharacters);
        v.field("lineSpacing", lineSpacing);
    }

private:
    TextParams params() const {
        return {text, font, material, fontSize, alignment, wrap, maxVisibleCharacters, lineSpacing};
    }
    float fittedSize(const TextParams& p, float boxWidth, float scale);
    TextBlock block_;
    struct Fit {
        TextParams params;
        float width = -1, scale = 0, size = 0;
    } fit_;
};

}  // namespace engine::ui
