/*
 * Turns controller JSON into a state machine description and keeps loaded controllers and clips in
 * one shared cache. Parsing runs in dependency order, parameters, inline clips, then each layer
 * with its states before its transitions, because names are resolved to indexes along the way. The
 * readers stop at the first fault and leave the reason in a string they share, which parse
 * prefixes with the controller's name. Loading by name asks the cache first, reads the file on a
 * miss and hands parse a clip loader that uses the same cache.
 */
#include "engine/anim/animator_controller.hpp"

#include <fstream>
#include <set>

#include "engine/core/asset_names.hpp"
#include "engine/core/log.hpp"

namespace engine {

// The arithmetic is unsigned, so the multiplication wraps modulo 2^32, and unsigned char keeps
// bytes above 127 from being sign-extended. Any change here alters the fullPathHash of the states.
int32_t animatorStringToHash(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// Returns -1 for an unknown name. The index is also the position in the animator's own parameter
// list, so the order must stay fixed after parsing.
int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

// A full path matches on any layer, a short name just on `layer`. If layers 0 and 1 both have a
// "Close", asking for "Close" with layer 1 finds the second, while "Base Layer.Close" finds the
// one on the layer of that name whatever `layer` is.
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

// Refuses members outside the allowed list, so a misspelled key is an error and not a silent
// default. A "comment" member is let through wherever this is called. Callers check that j is an
// object first, and `why` must not be null.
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

// A value of another type counts as missing and gives the default; parseState catches a bad name
// by its being empty.
std::string str(const nlohmann::json& j, const char* key, const std::string& def = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

}  // namespace

namespace {

using ClipsByName = std::map<std::string, std::shared_ptr<const AnimationClip>>;

// Each reader below answers false with `why` set on the first fault it meets.
bool fault(std::string& why, std::string what) {
    // `what` may have been built from the old text of `why`. It arrives as a finished string of
    // its own, so overwriting `why` loses nothing.
    why = std::move(what);
    return false;
}

// Checks one parameter against those declared before it; a missing type means trigger. Duplicate
// names are refused because lookups by name stop at the first match, which would leave the second
// out of reach.
bool parseParameter(const nlohmann::json& p, const std::vector<AnimParameter>& declared, AnimParameter& ap,
                    std::string& why) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
        return fault(why, "each parameter needs a 'name'");
    ap.name = p["name"].get<std::string>();
    if (!checkMembers(p, {"name", "type", "default"}, "parameter '" + ap.name + "'", &why)) return false;
    std::string type = str(p, "type", "trigger");
    if (type == "trigger") {
        ap.type = AnimParameter::Type::Trigger;
    } else if (type == "bool") {
        ap.type = AnimParameter::Type::Bool;
    } else {
        return fault(why, cat("parameter '", ap.name, "': type is trigger or bool"));
    }
    // Accepted on triggers too, though Animator::resetState uses the value for bools only.
    if (p.contains("default")) {
        if (!p["default"].is_boolean()) return fault(why, cat("parameter '", ap.name, "': 'default' is a bool"));
        ap.defaultValue = p["default"].get<bool>();
    }
    for (const auto& other : declared)
        if (other.name == ap.name) return fault(why, cat("parameter '", ap.name, "' declared twice"));
    return true;
}

bool parseParameters(const nlohmann::json& j, std::vector<AnimParameter>& out, std::string& why) {
    if (!j.contains("parameters")) return true;
    if (!j["parameters"].is_array()) return fault(why, "'parameters' must be an array");
    for (auto& p : j["parameters"]) {
        AnimParameter ap;
        // A parameter joins the list only after it passes, so during the duplicate check `out`
        // holds just the earlier ones.
        if (!parseParameter(p, out, ap, why)) return false;
        out.push_back(std::move(ap));
    }
    return true;
}

// The object key becomes the clip's name, which states refer to. These clips belong to this
// controller and do not enter the shared cache, so two controllers may use one name for different
// clips.
bool parseInlineClips(const nlohmann::json& j, ClipsByName& clips, std::string& why) {
    if (!j.contains("clips")) return true;
    if (!j["clips"].is_object()) return fault(why, "'clips' must be an object of clips by name");
    for (auto& [k, v] : j["clips"].items()) {
        auto clip = AnimationClip::parse(v, k, &why);
        if (!clip) return false;
        clips[k] = std::make_shared<const AnimationClip>(std::move(*clip));
    }
    return true;
}

// A state's clip: inline by name, else from the loader.
bool parseState(const nlohmann::json& sj, const std::string& lw, const AnimLayer& layer, const ClipsByName& clips,
                const AnimatorController::ClipLoader& loadClip, AnimState& st, std::string& why) {
    if (!sj.is_object() || str(sj, "name").empty()) return fault(why, lw + ": each state needs a 'name'");
    st.name = str(sj, "name");
    std::string sw = cat(lw, " state '", st.name, "'");
    if (!checkMembers(sj, {"name", "clip", "speed"}, sw, &why)) return false;
    // parseLayer appends each state after it parses, so this compares with the earlier states and
    // not with itself.
    for (auto& other : layer.states)
        if (other.name == st.name) return fault(why, sw + " declared twice");
    // "Base Layer" and "Close" give "Base Layer.Close", the form findState compares with.
    st.fullPath = layer.name + "." + st.name;
    st.fullPathHash = animatorStringToHash(st.fullPath);
    if (sj.contains("speed")) {
        if (!sj["speed"].is_number()) return fault(why, sw + ": 'speed' is a number");
        st.speed = sj["speed"].get<float>();
    }
    // A state may have no clip: it still takes part in transitions but animates nothing.
    if (!sj.contains("clip")) return true;
    if (!sj["clip"].is_string()) return fault(why, sw + ": 'clip' is a clip name");
    std::string cn = sj["clip"].get<std::string>();
    // Inline clips are tried first, so one hides a clip of the same name from the loader.
    if (auto it = clips.find(cn); it != clips.end()) {
        st.clip = it->second;
        return true;
    }
    // The loader may be empty; then a clip that is not inline is a fault. `why` is still empty
    // before the call, since an earlier fault would have ended the parse, so the text added to the
    // message is the loader's own reason.
    st.clip = loadClip ? loadClip(cn, &why) : nullptr;
    if (!st.clip) return fault(why, cat(sw, ": clip '", cn, "' not found", why.empty() ? "" : ": ", why));
    return true;
}

// Returns -1 for an unknown name. A transition's `from` uses -1 for the any-state source too, so
// parseTransition has to tell the two apart.
int stateIndex(const AnimLayer& layer, const std::string& n) {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Resolves each condition to a parameter index, so stepping needs no lookups by name. The
// parameter's type picks the mode: a trigger needs its name alone, while a bool must say which
// value it waits for.
bool parseConditions(const nlohmann::json& tj, const std::string& tw, const std::vector<AnimParameter>& params,
                     AnimTransition& t, std::string& why) {
    if (!tj.contains("conditions")) return true;
    if (!tj["conditions"].is_array()) return fault(why, tw + ": 'conditions' must be an array");
    for (auto& cj : tj["conditions"]) {
        std::string pn = cj.is_object() ? str(cj, "param") : "";
        int pi = -1;
        for (size_t i = 0; i < params.size() && pi < 0; ++i)
            if (params[i].name == pn) pi = static_cast<int>(i);
        if (pi < 0) return fault(why, cat(tw, ": condition on unknown parameter '", pn, "'"));
        AnimCondition cond;
        cond.parameter = pi;
        if (params[static_cast<size_t>(pi)].type == AnimParameter::Type::Trigger) {
            cond.mode = AnimCondition::Mode::Trigger;
        } else {
            if (!cj.contains("is") || !cj["is"].is_boolean())
                return fault(why, cat(tw, ": bool condition on '", pn, "' needs \"is\": true|false"));
            cond.mode = cj["is"].get<bool>() ? AnimCondition::Mode::IfTrue : AnimCondition::Mode::IfFalse;
        }
        t.conditions.push_back(cond);
    }
    return true;
}

// `tw` is taken by value because it grows as more is known: "layer 'Base Layer' transition 0"
// gains " (Open -> Close)" once both ends are read, and later messages carry both.
bool parseTransition(const nlohmann::json& tj, std::string tw, const AnimLayer& layer,
                     const std::vector<AnimParameter>& params, AnimTransition& t, std::string& why) {
    if (!tj.is_object()) return fault(why, tw + " is not an object");
    if (!checkMembers(tj,
                      {"name", "from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                       "canTransitionToSelf"},
                      tw, &why))
        return false;
    t.name = str(tj, "name");
    std::string from = str(tj, "from"), to = str(tj, "to");
    tw = cat(tw, " (", from, " -> ", to, ")");
    // "Any" is reserved as a source: it stands for all states of the layer, even if one of them
    // has that name.
    t.from = from == "Any" ? -1 : stateIndex(layer, from);
    if (from != "Any" && t.from < 0) return fault(why, cat(tw, ": no state '", from, "'"));
    t.to = stateIndex(layer, to);
    if (t.to < 0) return fault(why, cat(tw, ": no state '", to, "'"));
    // A missing member stores the default and succeeds; false means the wrong type. The comma
    // operator sets *out and then returns true.
    auto boolOf = [&](const char* k, bool d, bool* out) {
        if (!tj.contains(k)) return *out = d, true;
        if (!tj[k].is_boolean()) return false;
        return *out = tj[k].get<bool>(), true;
    };
    auto numOf = [&](const char* k, float d, float* out) {
        if (!tj.contains(k)) return *out = d, true;
        // The type test has to come first, because get<double> on a string, say, throws.
        if (!tj[k].is_number() || tj[k].get<double>() < 0) return false;
        return *out = tj[k].get<float>(), true;
    };
    // Left out, these give a transition that ignores the state's time, cuts at once and, from any
    // state, may re-enter the current one. An exitTime of 1 is the end of the state's first run.
    if (!boolOf("hasExitTime", false, &t.hasExitTime) || !numOf("exitTime", 1, &t.exitTime) ||
        !numOf("duration", 0, &t.duration) || !boolOf("canTransitionToSelf", true, &t.canTransitionToSelf))
        return fault(why, tw + ": hasExitTime/canTransitionToSelf are bools, exitTime/duration numbers >= 0");
    if (!parseConditions(tj, tw, params, t, why)) return false;
    // Unconditional transitions without exit time would fire every step and never settle.
    if (t.conditions.empty() && !t.hasExitTime) return fault(why, tw + ": needs conditions or an exit time");
    return true;
}

bool parseTransitions(const nlohmann::json& lj, const std::string& lw, const std::vector<AnimParameter>& params,
                      AnimLayer& layer, std::string& why) {
    if (!lj.contains("transitions")) return true;
    if (!lj["transitions"].is_array()) return fault(why, lw + ": 'transitions' must be an array");
    // Counts all entries from 0, any-state ones included, so a message gives the position in the
    // JSON array.
    size_t ti = 0;
    for (auto& tj : lj["transitions"]) {
        AnimTransition t;
        if (!parseTransition(tj, cat(lw, " transition ", ti++), layer, params, t, why)) return false;
        // Both kinds of list keep the file's order, and Animator::step takes the first match, so
        // moving an entry changes its priority.
        if (t.from < 0)
            layer.anyState.push_back(std::move(t));
        else
            layer.fromState[static_cast<size_t>(t.from)].push_back(std::move(t));
    }
    return true;
}

// `first`: the first layer, whose name may be left out ("Base Layer").
bool parseLayer(const nlohmann::json& lj, bool first, const std::vector<AnimParameter>& params,
                const ClipsByName& clips, const AnimatorController::ClipLoader& loadClip, AnimLayer& layer,
                std::string& why) {
    if (!lj.is_object()) return fault(why, "each layer is an object");
    layer.name = str(lj, "name", first ? "Base Layer" : "");
    if (layer.name.empty()) return fault(why, "layers after the first need a 'name'");
    std::string lw = "layer '" + layer.name + "'";
    if (!checkMembers(lj, {"name", "default", "states", "transitions"}, lw, &why)) return false;
    if (!lj.contains("states") || !lj["states"].is_array() || lj["states"].empty())
        return fault(why, lw + ": needs a non-empty 'states' array");
    for (auto& sj : lj["states"]) {
        AnimState st;
        if (!parseState(sj, lw, layer, clips, loadClip, st, why)) return false;
        layer.states.push_back(std::move(st));
    }
    // Each state needs its list, even an empty one, before parseTransitions and Animator::step
    // index it by state.
    layer.fromState.resize(layer.states.size());
    // Without a "default" the layer starts in its first state. The array was checked not to be
    // empty, so front() is valid.
    std::string def = str(lj, "default", layer.states.front().name);
    layer.defaultState = stateIndex(layer, def);
    if (layer.defaultState < 0) return fault(why, cat(lw, ": default state '", def, "' does not exist"));
    return parseTransitions(lj, lw, params, layer, why);
}

}  // namespace

// Builds into a local controller, so a fault leaves nothing half made behind. `error` may be null:
// the readers write to the local `why`, and `fail` passes it on if someone asked for it.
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
    if (!parseParameters(j, c.params_, why)) return fail(why);
    ClipsByName clips;
    if (!parseInlineClips(j, clips, why)) return fail(why);
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        return fail("needs a non-empty 'layers' array");
    for (auto& lj : j["layers"]) {
        AnimLayer layer;
        if (!parseLayer(lj, c.layers_.empty(), c.params_, clips, loadClip, layer, why)) return fail(why);
        // Two layers of one name could give equal full paths, and findState would stop at the
        // first.
        for (auto& other : c.layers_)
            if (other.name == layer.name) return fail("layer '" + layer.name + "' declared twice");
        c.layers_.push_back(std::move(layer));
    }
    return c;
}

// ---- the asset cache ----

namespace {
// One asset root and what was loaded from it, by name. The root comes from assetRoot() when the
// cache is first used, unless setRoot replaces it.
struct Cache {
    std::string root = assetRoot();
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::set<std::string> failed;  // logged once
};
// A function-local static is built on the first call, so static initialisers elsewhere may already
// use the cache.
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
    // The last two arguments turn exceptions off, so bad input comes back as a discarded value,
    // and let the file contain comments.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
    if (j.is_discarded()) {
        *error = cat(path, ": not valid JSON");
        return std::nullopt;
    }
    return j;
}
}  // namespace

// Entries are keyed by name and not by path, so those from the old root have to go. Failures are
// forgotten too, so a name missing under the old root can load from the new one.
void AnimatorControllers::setRoot(std::string root) {
    cache().root = std::move(root);
    clear();
}
const std::string& AnimatorControllers::root() {
    return cache().root;
}

// Drops just the cache's own references: an animator that holds a controller goes on playing it.
// This also gives failed controllers another try.
void AnimatorControllers::clear() {
    cache().controllers.clear();
    cache().clips.clear();
    cache().failed.clear();
}

// Reads "close" from anim/close.clip.json under the root, unless it is cached. The name is checked
// before a path is built from it. Failures are not remembered, so each caller gets the reason and
// a later call reads the file again. `error` may be null.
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

// Once a name has failed, answers null without reading or logging again until clear or setRoot.
// Passing loadClip on lets controllers that use the same clip file share one clip object.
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
    // A bad name, an unreadable file and rejected content all end up here with `why` filled in.
    if (!ctl) {
        logError("animator controller '", name, "' (", path, "): ", why);
        c.failed.insert(name);
        return nullptr;
    }
    // Shared as const: animators with the same controller name read one description, and each
    // keeps its own clocks and parameters.
    auto p = std::make_shared<const AnimatorController>(std::move(*ctl));
    c.controllers[name] = p;
    return p;
}

}  // namespace engine
