/*
 * Turns a clip's JSON into sorted keyframe curves and samples them. Parsing runs from clip to
 * curve to key, and the first fault travels back up as a message that names the clip, the curve
 * and its property; no partly read clip is returned. For playback, localTime maps a state's
 * running time into the clip, and evaluate reads a curve at that time. Sampling relies on the
 * order of key times that parsing enforces.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

namespace {
struct PropName {
    const char* name;
    AnimProperty prop;
};
// The property names accepted in clip files.
constexpr PropName kProps[] = {
    {"position.x", AnimProperty::PositionX}, {"position.y", AnimProperty::PositionY},
    {"position.z", AnimProperty::PositionZ}, {"scale.x", AnimProperty::ScaleX},
    {"scale.y", AnimProperty::ScaleY},       {"rotation", AnimProperty::Rotation},
    {"color.r", AnimProperty::ColorR},       {"color.g", AnimProperty::ColorG},
    {"color.b", AnimProperty::ColorB},       {"color.a", AnimProperty::ColorA},
    {"alpha", AnimProperty::Alpha},          {"active", AnimProperty::Active},
    {"sprite", AnimProperty::Sprite},
};
}  // namespace

// Matches the whole name, case included; the parser turns an empty result into an error.
std::optional<AnimProperty> animPropertyFromName(std::string_view name) {
    for (auto& p : kProps)
        if (name == p.name) return p.prop;
    return std::nullopt;
}

// Properties that switch from key to key, as there is nothing between two sprites or between on
// and off.
bool isDiscrete(AnimProperty p) {
    return p == AnimProperty::Active || p == AnimProperty::Sprite;
}

// Needs keys sorted by time. Of several keys at one time the last wins: with times 0, 1, 1, 2 and
// t = 1 the answer is index 2. An empty curve also gives 0, so callers check for that first.
size_t AnimCurve::keyAt(float t) const {
    // Last key whose time is <= t (the first key before it).
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

float AnimCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    size_t i = keyAt(t);
    const Keyframe& a = keys[i];
    // Holds the first value before the first key and the last value after the last.
    if (i + 1 >= keys.size() || t <= a.time) return a.value;
    const Keyframe& b = keys[i + 1];
    float span = b.time - a.time;
    // Keeps the division below from a zero span.
    if (span <= 0) return b.value;
    float u = std::clamp((t - a.time) / span, 0.0f, 1.0f);
    switch (a.interp) {
        case Interp::Constant:
            return a.value;
        case Interp::Smooth:
            // Eases in and out: a quarter of the way, u becomes 0.0625 * 2.5 = 0.156, so 10 to 20
            // gives about 11.6.
            u = u * u * (3 - 2 * u);
            break;
        case Interp::Linear:
            break;
    }
    return a.value + (b.value - a.value) * u;
}

float AnimationClip::localTime(float stateTime) const {
    if (length <= 0) return 0;
    if (loop) {
        float t = std::fmod(stateTime, length);
        // fmod keeps the sign, so a negative time is moved up by one length: -0.5 in a clip of 2 s
        // reads 1.5. A time of exactly 2 wraps to 0.
        return t < 0 ? t + length : t;
    }
    return std::clamp(stateTime, 0.0f, length);
}

namespace {

// Each reader below answers false with `why` set on the first fault it meets.

bool parseKey(const nlohmann::json& k, const std::string& where, const AnimCurve& curve, Keyframe& key,
              std::string& why) {
    auto fail = [&](const char* what) {
        why = where + what;
        return false;
    };
    if (!k.is_object() || !k.contains("t") || !k["t"].is_number() || !k.contains("v"))
        return fail(": each key needs a number 't' and a value 'v'");
    key.time = k["t"].get<float>();
    if (!std::isfinite(key.time) || key.time < 0) return fail(": key times must be >= 0");
    // Equal times are allowed and make a jump; only going back is refused, since keyAt searches
    // sorted keys.
    if (!curve.keys.empty() && key.time < curve.keys.back().time) return fail(": key times must not go back");
    const auto& v = k["v"];
    if (curve.property == AnimProperty::Sprite) {
        if (!v.is_string()) return fail(": sprite keys hold sprite names");
        key.sprite = v.get<std::string>();
        key.interp = Interp::Constant;
    } else if (v.is_boolean()) {
        // Lets "active" be written as true or false, stored as 1 or 0.
        key.value = v.get<bool>() ? 1.0f : 0.0f;
    } else if (v.is_number()) {
        key.value = v.get<float>();
    } else {
        return fail(": key values must be numbers");
    }
    if (k.contains("interp")) {
        const auto& ip = k["interp"];
        // A value that is not a string becomes empty and so ends in the error below.
        std::string s = ip.is_string() ? ip.get<std::string>() : "";
        if (s == "linear")
            key.interp = Interp::Linear;
        else if (s == "constant")
            key.interp = Interp::Constant;
        else if (s == "smooth")
            key.interp = Interp::Smooth;
        else
            return fail(": 'interp' is linear, constant or smooth");
    }
    // Overrides whatever the file asked for, after its spelling has been checked.
    if (isDiscrete(curve.property)) key.interp = Interp::Constant;
    return true;
}

// Takes `where` by value, because it is extended with the path and property for the messages about
// keys.
bool parseCurve(const nlohmann::json& c, std::string where, AnimCurve& curve, std::string& why) {
    if (!c.is_object()) {
        why = where + " is not an object";
        return false;
    }
    if (c.contains("path")) {
        if (!c["path"].is_string()) {
            why = where + ": 'path' must be a string";
            return false;
        }
        curve.path = c["path"].get<std::string>();
    }
    if (!c.contains("property") || !c["property"].is_string()) {
        why = where + ": missing 'property'";
        return false;
    }
    const std::string property = c["property"].get<std::string>();
    auto prop = animPropertyFromName(property);
    if (!prop) {
        why = cat(where, ": unknown property '", property, "'");
        return false;
    }
    // Set before the keys are read: parseKey decides by it whether a value is a sprite name or a
    // number.
    curve.property = *prop;
    where = cat(where, " (", curve.path.empty() ? "." : curve.path, " ", property, ")");
    if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
        why = where + ": needs a non-empty 'keys' array";
        return false;
    }
    for (auto& k : c["keys"]) {
        Keyframe key;
        if (!parseKey(k, where, curve, key, why)) return false;
        // Stored before the next key is read, which is compared with this one's time.
        curve.keys.push_back(std::move(key));
    }
    return true;
}

}  // namespace

// `error` may be null; it is written only on failure.
std::optional<AnimationClip> AnimationClip::parse(const nlohmann::json& j, const std::string& name,
                                                  std::string* error) {
    auto fail = [&](std::string why) -> std::optional<AnimationClip> {
        if (error) *error = cat("clip '", name, "': ", why);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not a JSON object");
    AnimationClip clip;
    clip.name = name;
    for (auto& [k, v] : j.items()) {
        if (k == "loop") {
            if (!v.is_boolean()) return fail("'loop' must be a bool");
            clip.loop = v.get<bool>();
        } else if (k == "length") {
            if (!v.is_number() || v.get<double>() < 0) return fail("'length' must be a number >= 0");
            clip.length = v.get<float>();
        } else if (k == "curves") {
            // Only the type is checked here; the curves are read after all members have passed.
            if (!v.is_array()) return fail("'curves' must be an array");
        } else if (k != "comment") {
            // Unknown members are refused, so a misspelt name does not go unnoticed; "comment" may
            // hold anything.
            return fail(cat("unknown member '", k, "'"));
        }
    }
    float lastKey = 0;
    if (j.contains("curves")) {
        size_t ci = 0;
        for (auto& c : j["curves"]) {
            AnimCurve curve;
            std::string why;
            if (!parseCurve(c, cat("curve ", ci++), curve, why)) return fail(why);
            // back() is valid here, as parseCurve refuses a curve without keys.
            lastKey = std::max(lastKey, curve.keys.back().time);
            clip.curves.push_back(std::move(curve));
        }
    }
    // Without a given length the clip ends at the latest key of all its curves, or at 0 if it has
    // none. A given length stands even if keys lie beyond it.
    if (!j.contains("length")) clip.length = lastKey;
    return clip;
}

}  // namespace engine
