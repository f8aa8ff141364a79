#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_clip.hpp"

namespace engine {

// Hash of a state's full path ("Base Layer.Close"), for code that keeps state names as numbers.
int32_t animatorStringToHash(std::string_view s);

struct AnimParameter {
    enum class Type { Trigger, Bool };
    std::string name;
    Type type = Type::Trigger;
    bool defaultValue = false;
};

struct AnimCondition {
    enum class Mode { Trigger, IfTrue, IfFalse };
    int parameter = 0;
    Mode mode = Mode::Trigger;
};

struct AnimTransition {
    std::string name;  // optional, for transition queries
    int from = -1;     // -1: from any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;               // normalised time of the source state
    float duration = 0;               // crossfade, seconds
    bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimState {
    std::string name, fullPath;
    int32_t fullPathHash = 0;
    std::shared_ptr<const AnimationClip> clip;  // none: an empty state of one second
    float speed = 1;
    // Seconds the state's normalised time runs over.
    float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    std::vector<std::vector<AnimTransition>> fromState;  // per state, in priority order
};

// An animator graph described as data, shared by every animator that uses it. Immutable once parsed.
class AnimatorController {
public:
    using ClipLoader =
        std::function<std::shared_ptr<const AnimationClip>(const std::string& name, std::string* error)>;

    // Parses {"parameters": [{"name", "type": "trigger"|"bool", "default"}], "clips": {name: clip},
    // "layers": [{"name", "default", "states": [{"name", "clip", "speed"}], "transitions": [{"from": state
    // or "Any", "to", "name", "conditions": [{"param", "is"}], "hasExitTime", "exitTime", "duration",
    // "canTransitionToSelf"}]}]}. Clips not defined inline come from `loadClip`.
    static std::optional<AnimatorController> parse(const nlohmann::json& j, const std::string& name,
                                                   const ClipLoader& loadClip, std::string* error);

    const std::string& name() const { return name_; }
    const std::vector<AnimParameter>& parameters() const { return params_; }
    const std::vector<AnimLayer>& layers() const { return layers_; }
    // Index of a parameter, -1 when absent.
    int parameterIndex(std::string_view name) const;
    // (layer, state) of a state by full path or, on the given layer, by short name; nullopt when absent.
    std::optional<std::pair<int, int>> findState(std::string_view name, int layer = 0) const;

private:
    std::string name_;
    std::vector<AnimParameter> params_;
    std::vector<AnimLayer> layers_;
};

// Controllers and clips by name from the asset folder: "<root>/anim/<name>.controller.json" and
// "<root>/anim/<name>.clip.json". Parsed once and cached; a broken file is logged once and gives none.
class AnimatorControllers {
public:
    // The folder holding "anim/"; the asset folder until set (tests point it at their fixtures).
    static void setRoot(std::string root);
    static const std::string& root();
    static std::shared_ptr<const AnimatorController> load(const std::string& name);
    static std::shared_ptr<const AnimationClip> loadClip(const std::string& name, std::string* error);
    // Forgets the cache (after changing files or the root).
    static void clear();
};

}  // namespace engine
