#include "engine/anim/animator_controller.hpp"

#include <fstream>
#include <set>

#include "engine/core/asset_names.hpp"
#include "engine/core/log.hpp"

namespace engine {

int32_t animatorStringToHash(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<std::pair<int, int>> AnimatorController::findState(std::string_view name, int layer) const {
    for (size_t l = 0; l < layers_.size(); ++l)
        for (size_t s = 0; s < layers_[l].states.size(); ++s) {
            const auto& st = layers_[l].states[s];
            if (st.fullPath == name || (static_cast<int>(l) == layer && st.name == name))
                return std::pair{static_cast<int>(l), static_cast<int>(s)};
        }
    return std::nullopt;
}

namespace {

bool checkMembers(const nlohmann::json& j, std::initializer_list<const char*> allowed,
                  const std::string& where, std::string* why) {
    for (auto& [k, v] : j.items()) {
        bool ok = k == "comment";
        for (auto a : allowed)
            ok = ok || k == a;
        if (!ok) {
            *why = cat(where, ": unknown member '", k, "'");
            return false;
        }
    }
    return true;
}

std::string str(const nlohmann::json& j, const char* key, const std::string& def = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

}  // namespace

std::optional<AnimatorController> AnimatorController::parse(const nlohmann::json& j, const std::string& name,
                                                            const ClipLoader& loadClip, std::string* error) {
    std::string why;
    auto fail = [&](std::string w) -> std::optional<AnimatorController> {
        if (error) *error = cat("controller '", name, "': ", w);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not a JSON object");
    if (!checkMembers(j, {"parameters", "clips", "layers"}, "top level", &why)) return fail(why);
    AnimatorController c;
    c.name_ = name;

    if (j.contains("parameters")) {
        if (!j["parameters"].is_array()) return fail("'parameters' must be an array");
        for (auto& p : j["parameters"]) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                return fail("each parameter needs a 'name'");
            AnimParameter ap;
            ap.name = p["name"].get<std::string>();
            if (!checkMembers(p, {"name", "type", "default"}, "parameter '" + ap.name + "'", &why))
                return fail(why);
            std::string type = str(p, "type", "trigger");
            if (type == "trigger")
                ap.type = AnimParameter::Type::Trigger;
            else if (type == "bool")
                ap.type = AnimParameter::Type::Bool;
            else
                return fail(cat("parameter '", ap.name, "': type is trigger or bool"));
            if (p.contains("default")) {
                if (!p["default"].is_boolean())
                    return fail(cat("parameter '", ap.name, "': 'default' is a bool"));
                ap.defaultValue = p["default"].get<bool>();
            }
            if (c.parameterIndex(ap.name) >= 0) return fail(cat("parameter '", ap.name, "' declared twice"));
            c.params_.push_back(std::move(ap));
        }
    }

    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    if (j.contains("clips")) {
        if (!j["clips"].is_object()) return fail("'clips' must be an object of clips by name");
        for (auto& [k, v] : j["clips"].items()) {
            auto clip = AnimationClip::parse(v, k, &why);
            if (!clip) return fail(why);
            clips[k] = std::make_shared<const AnimationClip>(std::move(*clip));
        }
    }

    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        return fail("needs a non-empty 'layers' array");
    for (auto& lj : j["layers"]) {
        if (!lj.is_object()) return fail("each layer is an object");
        AnimLayer layer;
        layer.name = str(lj, "name", c.layers_.empty() ? "Base Layer" : "");
        if (layer.name.empty()) return fail("layers after the first need a 'name'");
        std::string lw = "layer '" + layer.name + "'";
        if (!checkMembers(lj, {"name", "default", "states", "transitions"}, lw, &why)) return fail(why);
        if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
            return fail(lw + ": needs a non-empty 'states' array");
        for (auto& sj : lj["states"]) {
            if (!sj.is_object() || str(sj, "name").empty()) return fail(lw + ": each state needs a 'name'");
            AnimState st;
            st.name = str(sj, "name");
            std::string sw = cat(lw, " state '", st.name, "'");
            if (!checkMembers(sj, {"name", "clip", "speed"}, sw, &why)) return fail(why);
            for (auto& other : layer.states)
                if (other.name == st.name) return fail(sw + " declared twice");
            st.fullPath = layer.name + "." + st.name;
            st.fullPathHash = animatorStringToHash(st.fullPath);
            if (sj.contains("speed")) {
                if (!sj["speed"].is_number()) return fail(sw + ": 'speed' is a number");
                st.speed = sj["speed"].get<float>();
            }
            if (sj.contains("clip")) {
                if (!sj["clip"].is_string()) return fail(sw + ": 'clip' is a clip name");
                std::string cn = sj["clip"].get<std::string>();
                auto it = clips.find(cn);
                if (it != clips.end()) {
                    st.clip = it->second;
                } else {
                    st.clip = loadClip ? loadClip(cn, &why) : nullptr;
                    if (!st.clip)
                        return fail(cat(sw, ": clip '", cn, "' not found", why.empty() ? "" : ": ", why));
                }
            }
            layer.states.push_back(std::move(st));
        }
        layer.fromState.resize(layer.states.size());
        auto stateIndex = [&](const std::string& n) {
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == n) return static_cast<int>(i);
            return -1;
        };
        std::string def = str(lj, "default", layer.states.front().name);
        layer.defaultState = stateIndex(def);
        if (layer.defaultState < 0) return fail(cat(lw, ": default state '", def, "' does not exist"));

        if (lj.contains("transitions")) {
            if (!lj["transitions"].is_array()) return fail(lw + ": 'transitions' must be an array");
            size_t ti = 0;
            for (auto& tj : lj["transitions"]) {
                std::string tw = cat(lw, " transition ", ti++);
                if (!tj.is_object()) return fail(tw + " is not an object");
                if (!checkMembers(tj,
                                  {"name", "from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                                   "canTransitionToSelf"},
                                  tw, &why))
                    return fail(why);
                AnimTransition t;
                t.name = str(tj, "name");
                std::string from = str(tj, "from"), to = str(tj, "to");
                tw = cat(tw, " (", from, " -> ", to, ")");
                t.from = from == "Any" ? -1 : stateIndex(from);
                if (from != "Any" && t.from < 0) return fail(cat(tw, ": no state '", from, "'"));
                t.to = stateIndex(to);
                if (t.to < 0) return fail(cat(tw, ": no state '", to, "'"));
                auto boolOf = [&](const char* k, bool d, bool* out) {
                    if (!tj.contains(k)) return *out = d, true;
                    if (!tj[k].is_boolean()) return false;
                    return *out = tj[k].get<bool>(), true;
                };
                auto numOf = [&](const char* k, float d, float* out) {
                    if (!tj.contains(k)) return *out = d, true;
                    if (!tj[k].is_number() || tj[k].get<double>() < 0) return false;
                    return *out = tj[k].get<float>(), true;
                };
                if (!boolOf("hasExitTime", false, &t.hasExitTime) || !numOf("exitTime", 1, &t.exitTime) ||
                    !numOf("duration", 0, &t.duration) ||
                    !boolOf("canTransitionToSelf", true, &t.canTransitionToSelf))
                    return fail(
                        tw + ": hasExitTime/canTransitionToSelf are bools, exitTime/duration numbers >= 0");
                if (tj.contains("conditions")) {
                    if (!tj["conditions"].is_array()) return fail(tw + ": 'conditions' must be an array");
                    for (auto& cj : tj["conditions"]) {
                        std::string pn = cj.is_object() ? str(cj, "param") : "";
                        int pi = c.parameterIndex(pn);
                        if (pi < 0) return fail(cat(tw, ": condition on unknown parameter '", pn, "'"));
                        AnimCondition cond;
                        cond.parameter = pi;
                        if (c.params_[pi].type == AnimParameter::Type::Trigger) {
                            cond.mode = AnimCondition::Mode::Trigger;
                        } else {
                            if (!cj.contains("is") || !cj["is"].is_boolean())
                                return fail(
                                    cat(tw, ": bool condition on '", pn, "' needs \"is\": true|false"));
                            cond.mode = cj["is"].get<bool>() ? AnimCondition::Mode::IfTrue
                                                             : AnimCondition::Mode::IfFalse;
                        }
                        t.conditions.push_back(cond);
                    }
                }
                // Unconditional transitions without exit time would fire every step and never settle.
                if (t.conditions.empty() && !t.hasExitTime)
                    return fail(tw + ": needs conditions or an exit time");
                if (t.from < 0)
                    layer.anyState.push_back(std::move(t));
                else
                    layer.fromState[t.from].push_back(std::move(t));
            }
        }
        for (auto& other : c.layers_)
            if (other.name == layer.name) return fail(lw + " declared twice");
        c.layers_.push_back(std::move(layer));
    }
    return c;
}

// ---- the asset cache ----

namespace {
struct Cache {
    std::string root = assetRoot();
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::set<std::string> failed;  // logged once
};
Cache& cache() {
    static Cache c;
    return c;
}

std::optional<nlohmann::json> readJson(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = cat("cannot open ", path);
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
    if (j.is_discarded()) {
        *error = cat(path, ": not valid JSON");
        return std::nullopt;
    }
    return j;
}
}  // namespace

void AnimatorControllers::setRoot(std::string root) {
    cache().root = std::move(root);
    clear();
}
const std::string& AnimatorControllers::root() {
    return cache().root;
}

void AnimatorControllers::clear() {
    cache().controllers.clear();
    cache().clips.clear();
    cache().failed.clear();
}

std::shared_ptr<const AnimationClip> AnimatorControllers::loadClip(const std::string& name,
                                                                   std::string* error) {
    auto& c = cache();
    if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
    std::string why;
    if (!isSafeAssetName(name)) {
        if (error) *error = cat("bad clip name '", name, "'");
        return nullptr;
    }
    std::string path = cat(c.root, "/anim/", name, ".clip.json");
    auto j = readJson(path, &why);
    std::optional<AnimationClip> clip;
    if (j) clip = AnimationClip::parse(*j, name, &why);
    if (!clip) {
        if (error) *error = cat(path, ": ", why);
        return nullptr;
    }
    auto p = std::make_shared<const AnimationClip>(std::move(*clip));
    c.clips[name] = p;
    return p;
}

std::shared_ptr<const AnimatorController> AnimatorControllers::load(const std::string& name) {
    auto& c = cache();
    if (auto it = c.controllers.find(name); it != c.controllers.end()) return it->second;
    if (c.failed.count(name)) return nullptr;
    std::string why;
    std::string path = cat(c.root, "/anim/", name, ".controller.json");
    std::optional<AnimatorController> ctl;
    if (!isSafeAssetName(name)) {
        why = "bad controller name";
    } else if (auto j = readJson(path, &why)) {
        ctl = AnimatorController::parse(*j, name, loadClip, &why);
    }
    if (!ctl) {
        logError("animator controller '", name, "' (", path, "): ", why);
        c.failed.insert(name);
        return nullptr;
    }
    auto p = std::make_shared<const AnimatorController>(std::move(*ctl));
    c.controllers[name] = p;
    return p;
}

}  // namespace engine
