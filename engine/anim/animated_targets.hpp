#pragma once
#include <string_view>

#include "engine/core/math.hpp"

namespace engine {

// What an animator can drive on components it does not know. A graphic component (sprite, image, text)
// inherits the interfaces it supports besides Component; the animator finds them on the animated object
// with a cross-cast, so the drawing and UI modules need no link to the animator.
//
//   class Image : public Component, public AnimatedColor, public AnimatedSprite { ... };

// Tint of a graphic: curves "color.r/g/b/a" write single channels of it.
class AnimatedColor {
public:
    virtual ~AnimatedColor() = default;
    virtual Color animatedColor() const = 0;
    virtual void setAnimatedColor(Color c) = 0;
};

// Group opacity (a canvas group or similar): curve "alpha". Without one on the object, "alpha" writes the
// alpha channel of the object's AnimatedColor instead.
class AnimatedAlpha {
public:
    virtual ~AnimatedAlpha() = default;
    virtual float animatedAlpha() const = 0;
    virtual void setAnimatedAlpha(float a) = 0;
};

// Sprite by name: curve "sprite" (constant keys holding sprite names).
class AnimatedSprite {
public:
    virtual ~AnimatedSprite() = default;
    virtual void setAnimatedSprite(std::string_view name) = 0;
};

}  // namespace engine
