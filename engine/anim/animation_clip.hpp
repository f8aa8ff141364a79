#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The properties a clip can animate on an object (relative to the animator's object by path).
enum class AnimProperty {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    Rotation,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Alpha,
    Active,  // discrete: > 0.5 is active
    Sprite,  // discrete: the key's sprite name
};
// "position.x" -> PositionX; nullopt for an unknown name.
std::optional<AnimProperty> animPropertyFromName(std::string_view name);
bool isDiscrete(AnimProperty p);

enum class Interp { Linear, Constant, Smooth };

struct Keyframe {
    float time = 0;
    float value = 0;
    std::string sprite;              // Sprite curves only
    Interp interp = Interp::Linear;  // how the segment after this key runs to the next
};

struct AnimCurve {
    std::string path;  // "" for the animator's own object, else "Child/Grandchild"
    AnimProperty property = AnimProperty::PositionX;
    std::vector<Keyframe> keys;  // sorted by time, at least one

    float evaluate(float t) const;
    // Index of the key in force at t (for discrete curves).
    size_t keyAt(float t) const;
};

// A clip: keyframed curves over `length` seconds, looping or holding its last frame.
struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimCurve> curves;

    // Clip time for a state time: wrapped when looping, clamped otherwise.
    float localTime(float stateTime) const;

    // Parses {"loop": bool, "length": s (optional: the last key), "curves": [{"path", "property", "keys":
    // [{"t", "v", "interp": "linear"|"constant"|"smooth"}]}]}; nullopt with the reason in *error.
    static std::optional<AnimationClip> parse(const nlohmann::json& j, const std::string& name,
                                              std::string* error);
};

}  // namespace engine
