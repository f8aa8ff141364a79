/*
 * Drives a controller's state machines, one per layer, and writes the resulting pose onto an
 * object and the objects below it. Setting a controller resets the run-time state and then lays
 * out flat tables: targets by path, slots by target and property, and the slot of each curve. A
 * step advances every layer's clock and starts or finishes transitions; one pass then evaluates
 * the clips into the slots, blends the two sides and writes them out. Layer states, parameters and
 * slots are indexed in the controller's own order, so they must be rebuilt whenever it is
 * replaced.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/anim/animated_targets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

void Animator::visitFields(FieldVisitor& v) {
    v.field("controller", controllerName);
    v.field("unscaledTime", unscaledTime);
    v.field("speed", speed);
}

void Animator::awake() {
    ensureController();
}

// The reset waits until here instead of running in onDisable, so parameters set while the
// component is off are dropped as well. The very first enable resets nothing, so a trigger set
// beforehand survives. Applying at once puts the start pose on the object before the first step.
void Animator::onEnable() {
    if (needsReset_) resetState();
    needsReset_ = false;
    if (ensureController()) apply();
}

void Animator::onDisable() {
    needsReset_ = true;
}

void Animator::update() {
    step(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

// Loads when the wanted name differs from the one last tried. A failed load records the name too,
// so a missing controller is not looked for again on each step; changing controllerName tries
// again. An empty name keeps whatever controller is set.
bool Animator::ensureController() {
    if (!controllerName.empty() && controllerName != loadedName_) {
        loadedName_ = controllerName;
        auto c = AnimatorControllers::load(controllerName);
        if (!c)
            logError("Animator on '", gameObject() ? gameObject()->name() : "", "': no controller '",
                     controllerName, "'");
        setController(std::move(c));
        loadedName_ = controllerName;
    }
    return controller_ != nullptr;
}

// Layer states point at transitions, and slots at sprite names, inside the controller, so both are
// rebuilt right after the old one is released. Recording the name keeps ensureController from
// loading over a controller passed in by code.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    if (controller_ && controllerName.empty()) controllerName = controller_->name();
    loadedName_ = controllerName;
    resetState();
    buildBindings();
}

void Animator::resetState() {
    layers_.clear();
    params_.clear();
    if (!controller_) return;
    for (auto& l : controller_->layers()) {
        LayerState ls;
        ls.current = l.defaultState;
        layers_.push_back(ls);
    }
    // Triggers start unset even if they were declared with a default; that value counts for bools.
    for (auto& p : controller_->parameters())
        params_.push_back(p.type == AnimParameter::Type::Bool && p.defaultValue);
}

// Gives curves with the same path and property one shared slot across all states and layers, which
// is what lets apply blend two states by index. For example, two clips that both fade "Child", one
// of which also moves it in x, give one target and two slots.
void Animator::buildBindings() {
    targets_.clear();
    slots_.clear();
    curveSlots_.clear();
    if (!controller_) return;
    std::map<std::string, int> targetOf;
    std::map<std::pair<int, AnimProperty>, int> slotOf;
    for (auto& layer : controller_->layers()) {
        auto& perState = curveSlots_.emplace_back();
        for (auto& st : layer.states) {
            // A state without a clip still gets its empty entry, because curveSlots_ is indexed by
            // the state's position in the layer.
            auto& perCurve = perState.emplace_back();
            if (!st.clip) continue;
            for (auto& curve : st.clip->curves) {
                // The index offered is the current size, so it is right only if the matching
                // push_back follows at once.
                auto [ti, newTarget] = targetOf.try_emplace(curve.path, static_cast<int>(targets_.size()));
                if (newTarget) targets_.push_back(Target{curve.path, {}, {}, {}, {}});
                auto [si, newSlot] =
                    slotOf.try_emplace({ti->second, curve.property}, static_cast<int>(slots_.size()));
                if (newSlot) slots_.push_back(Slot{ti->second, curve.property});
                perCurve.push_back(si->second);
            }
        }
    }
    valueA_.assign(slots_.size(), 0);
    valueB_.assign(slots_.size(), 0);
    spriteA_.assign(slots_.size(), nullptr);
    spriteB_.assign(slots_.size(), nullptr);
    has_.assign(slots_.size(), 0);
}

// Paths and slot numbers stay valid, so just the cached objects and components are dropped, to be
// found again at the next write. Clearing lastSprite makes the current sprite go out again, to the
// object then found.
void Animator::rebind() {
    for (auto& t : targets_)
        t = Target{t.path, {}, {}, {}, {}};
    for (auto& s : slots_)
        s.lastSprite = nullptr;
}

// Loads the controller if it has to, so it works before awake has run. An unknown name is warned
// about here, while resetTrigger lets it pass silently.
void Animator::setTrigger(std::string_view name) {
    if (!ensureController()) return;
    int i = controller_->parameterIndex(name);
    if (i < 0) return logWarning("Animator '", controllerName, "': no parameter '", name, "'");
    params_[i] = true;
}

void Animator::resetTrigger(std::string_view name) {
    if (!ensureController()) return;
    int i = controller_->parameterIndex(name);
    if (i >= 0) params_[i] = false;
}

void Animator::setBool(std::string_view name, bool value) {
    if (!ensureController()) return;
    int i = controller_->parameterIndex(name);
    if (i < 0) return logWarning("Animator '", controllerName, "': no parameter '", name, "'");
    params_[i] = value;
}

// Being const, it does not load a controller: until one is set the answer is false, as it is for
// an unknown name.
bool Animator::getBool(std::string_view name) const {
    if (!controller_) return false;
    int i = controller_->parameterIndex(name);
    return i >= 0 && params_[i];
}

// A full path may name a state on another layer, so the layer found is used and not the argument.
// With a length of 0.4 s, a normalizedTime of 0.5 starts 0.2 s in. The pose is written at once,
// without waiting for a step.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
    if (!ensureController()) return;
    auto found = controller_->findState(state, layer);
    if (!found) return logWarning("Animator '", controllerName, "': no state '", state, "'");
    auto [l, s] = *found;
    LayerState& ls = layers_[l];
    ls = LayerState{};
    ls.current = s;
    ls.time = normalizedTime * controller_->layers()[l].states[s].length();
    apply();
}

Animator::StateInfo Animator::currentState(int layer) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const auto& ls = layers_[layer];
    const AnimState& st = controller_->layers()[layer].states[ls.current];
    // Not wrapped: 0.6 s into a state 0.4 s long reads 1.5, for looping states too.
    return {&st, ls.time / st.length()};
}

Animator::StateInfo Animator::nextState(int layer) const {
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const auto& ls = layers_[layer];
    if (ls.next < 0) return {};
    const AnimState& st = controller_->layers()[layer].states[ls.next];
    return {&st, ls.nextTime / st.length()};
}

Animator::StateInfo Animator::currentOrNextState(int layer) const {
    StateInfo n = nextState(layer);
    return n.valid() ? n : currentState(layer);
}

bool Animator::isInTransition(int layer) const {
    return controller_ && layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].next >= 0;
}

// The view points into the controller, so it must not outlive it.
std::string_view Animator::transitionName(int layer) const {
    if (!isInTransition(layer) || !layers_[layer].transition) return {};
    return layers_[layer].transition->name;
}

// All conditions must hold, and an empty list does. IfTrue and Trigger both want the flag set;
// IfFalse wants it clear.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (auto& c : t.conditions) {
        bool v = params_[c.parameter];
        if (c.mode == AnimCondition::Mode::IfFalse ? v : !v) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimTransition& t, const AnimState& s, float prevN, float newN) const {
    if (!t.hasExitTime) return true;
    if (s.clip && s.clip->loop && t.exitTime < 1) {
        // A looping state offers the exit once per loop, when its time passes the fraction.
        if (newN < t.exitTime) return false;
        // The first test covers the first loop, the floors the later ones. With exitTime 0.75, a
        // step from 1.7 to 1.8 takes the floors of 0.95 and 1.05, so 1 > 0 and the exit opens;
        // from 1.8 to 1.9 both floors are 1 and it stays shut.
        return prevN < t.exitTime || std::floor(newN - t.exitTime) > std::floor(prevN - t.exitTime);
    }
    // Here the exit stays open once passed, so a trigger set later is taken at the next step. A
    // looping state with an exitTime of 1 or more also ends up here, counting whole loops.
    return newN >= t.exitTime;
}

// Triggers are cleared here, and parameters are shared by all layers, so a later layer in the same
// step no longer sees them. At a dt of 0.1, a duration of 0.05 cuts straight to the new state,
// while 0.25 starts a blend with 0.1 already elapsed.
void Animator::startTransition(LayerState& ls, const AnimTransition& t, float dt, float targetSpeed) {
    for (auto& c : t.conditions)
        if (c.mode == AnimCondition::Mode::Trigger) params_[c.parameter] = false;
    // The step that takes the transition already runs it, so its first pose is one step in.
    if (t.duration <= dt) {
        ls = LayerState{};
        ls.current = t.to;
        ls.time = dt * targetSpeed;
        return;
    }
    ls.next = t.to;
    ls.nextTime = dt * targetSpeed;
    ls.elapsed = dt;
    ls.duration = t.duration;
    ls.transition = &t;
}

void Animator::step(float dt) {
    if (!controller_ && !ensureController()) return;
    // The animator's speed scales state clocks and transition progress alike, while a state's own
    // speed scales its clock alone.
    dt *= speed;
    const auto& layers = controller_->layers();
    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimLayer& layer = layers[l];
        LayerState& ls = layers_[l];
        const AnimState& cur = layer.states[ls.current];
        float prevN = ls.time / cur.length();
        ls.time += dt * cur.speed;
        float newN = ls.time / cur.length();
        // A running transition is not interrupted: no other is considered until it ends, and
        // triggers set meanwhile wait. The state being left keeps advancing, so it still moves
        // while it fades out.
        if (ls.next >= 0) {
            ls.nextTime += dt * layer.states[ls.next].speed;
            ls.elapsed += dt;
            if (ls.elapsed >= ls.duration) {
                // Copied out first, because resetting ls wipes them. The new state carries on from
                // the time it reached during the blend.
                float t = ls.nextTime;
                int n = ls.next;
                ls = LayerState{};
                ls.current = n;
                ls.time = t;
            }
            continue;
        }
        const AnimTransition* fire = nullptr;
        // Within each list the first match wins, so the order in the controller is the priority.
        for (auto& t : layer.anyState) {
            if (!t.canTransitionToSelf && t.to == ls.current) continue;
            if (conditionsHold(t) && exitTimeReached(t, cur, prevN, newN)) {
                fire = &t;
                break;
            }
        }
        if (!fire)
            for (auto& t : layer.fromState[ls.current])
                if (conditionsHold(t) && exitTimeReached(t, cur, prevN, newN)) {
                    fire = &t;
                    break;
                }
        if (fire) startTransition(ls, *fire, dt, layer.states[fire->to].speed);
    }
    // Writing waits until all layers have advanced, so a key that switches the object off cannot
    // leave some layers behind in time.
    apply();
}

// Fills one side of the scratch arrays, A for the current state and B for the one being entered,
// and marks that side in has_. The sprite pointer refers to the key inside the clip, so write can
// use its address to recognise the key. A state without a clip marks nothing, and its properties
// are left as they are.
void Animator::evaluate(const AnimState& st, int layer, int state, float time, bool second) {
    if (!st.clip) return;
    const auto& slots = curveSlots_[layer][state];
    float t = st.clip->localTime(time);
    for (size_t i = 0; i < st.clip->curves.size(); ++i) {
        const AnimCurve& c = st.clip->curves[i];
        int s = slots[i];
        float v = c.property == AnimProperty::Sprite ? 0 : c.evaluate(t);
        const std::string* sp = c.property == AnimProperty::Sprite ? &c.keys[c.keyAt(t)].sprite : nullptr;
        (second ? valueB_ : valueA_)[s] = v;
        (second ? spriteB_ : spriteA_)[s] = sp;
        has_[s] |= second ? 2 : 1;
    }
}

void Animator::apply() {
    if (!controller_ || !gameObject()) return;
    // A setter called by write may end up destroying this component; the Ref lets the loop notice
    // before it touches a member again.
    Ref<Component> self(this);
    const auto& layers = controller_->layers();
    for (size_t l = 0; l < layers.size() && l < layers_.size(); ++l) {
        const LayerState& ls = layers_[l];
        // The marks are per layer. Layers are written in turn, so where two animate the same
        // property the later one wins.
        std::fill(has_.begin(), has_.end(), 0);
        evaluate(layers[l].states[ls.current], static_cast<int>(l), ls.current, ls.time, false);
        float w = 0;
        if (ls.next >= 0) {
            evaluate(layers[l].states[ls.next], static_cast<int>(l), ls.next, ls.nextTime, true);
            w = ls.duration > 0 ? std::clamp(ls.elapsed / ls.duration, 0.0f, 1.0f) : 1.0f;
        }
        for (size_t s = 0; s < slots_.size(); ++s) {
            if (!has_[s]) continue;
            // A property only one of the two states animates takes that state's value.
            bool useB = has_[s] == 2 || (has_[s] == 3 && isDiscrete(slots_[s].property) && w >= 0.5f);
            // With 0.1 of 0.25 s elapsed w is 0.4, and values 0 and 10 give 4. A discrete property
            // animated by both states keeps the first one's key until w reaches 0.5, then takes
            // the second's.
            float v = has_[s] == 3 && !isDiscrete(slots_[s].property)
                          ? valueA_[s] + (valueB_[s] - valueA_[s]) * w
                      : useB ? valueB_[s]
                             : valueA_[s];
            write(slots_[s], v, useB ? spriteB_[s] : spriteA_[s]);
            // An "active" key may switch off this animator's own object.
            if (!self || !isActiveAndEnabled()) return;
        }
    }
}

// Looks the object up by path again when the cached reference is empty, and drops the component
// caches with it, since they belonged to the old object. A path that finds nothing is searched
// again at each write, so a child added later is picked up.
GameObject* Animator::targetObject(Target& t) {
    if (GameObject* o = t.object.get()) return o;
    GameObject* o = t.path.empty() ? gameObject() : gameObject()->find(t.path);
    t.object = o;
    t.color = t.alpha = t.sprite = nullptr;
    return o;
}

namespace {
template <class I>
I* findInterface(GameObject* o, Ref<Component>& cache) {
    if (Component* c = cache.get())
        if (auto i = dynamic_cast<I*>(c)) return i;
    for (auto& c : o->components())
        if (auto i = dynamic_cast<I*>(c.get())) {
            cache = c.get();
            return i;
        }
    return nullptr;
}

// Position, scale and rotation; false for the properties that are not the transform's.
bool writeTransform(Transform& tr, AnimProperty property, float v) {
    switch (property) {
        case AnimProperty::PositionX:
        case AnimProperty::PositionY:
        case AnimProperty::PositionZ: {
            // The setter takes the whole vector, so the other axes are read back and kept. Scale
            // does the same below.
            Vec3 p = tr.localPosition();
            (property == AnimProperty::PositionX ? p.x : property == AnimProperty::PositionY ? p.y : p.z) = v;
            tr.setLocalPosition(p);
            return true;
        }
        case AnimProperty::ScaleX:
        case AnimProperty::ScaleY: {
            Vec3 s = tr.localScale();
            (property == AnimProperty::ScaleX ? s.x : s.y) = v;
            tr.setLocalScale(s);
            return true;
        }
        case AnimProperty::Rotation:
            tr.setLocalRotation(v);
            return true;
        default:
            return false;
    }
}

}  // namespace

void Animator::write(Slot& slot, float v, const std::string* sprite) {
    Target& t = targets_[slot.target];
    GameObject* o = targetObject(t);
    if (!o) return;
    if (writeTransform(o->transform(), slot.property, v)) return;
    // Replaces one channel and keeps the other three, skipping the setter when the value is
    // unchanged.
    auto setColor = [&](int channel) {
        auto c = findInterface<AnimatedColor>(o, t.color);
        if (!c) return;
        Color col = c->animatedColor();
        float* ch[] = {&col.r, &col.g, &col.b, &col.a};
        if (*ch[channel] != v) {
            *ch[channel] = v;
            c->setAnimatedColor(col);
        }
    };
    switch (slot.property) {
        case AnimProperty::ColorR:
            setColor(0);
            break;
        case AnimProperty::ColorG:
            setColor(1);
            break;
        case AnimProperty::ColorB:
            setColor(2);
            break;
        case AnimProperty::ColorA:
            setColor(3);
            break;
        case AnimProperty::Alpha:
            // On an object without an alpha interface the curve drives the colour's alpha channel
            // instead.
            if (auto a = findInterface<AnimatedAlpha>(o, t.alpha)) {
                if (a->animatedAlpha() != v) a->setAnimatedAlpha(v);
            } else {
                setColor(3);
            }
            break;
        case AnimProperty::Active:
            o->setActive(v > 0.5f);
            break;
        case AnimProperty::Sprite:
            // Compares addresses, not names, so a key that stays in force is sent once. lastSprite
            // changes only after a component took the sprite; until one exists, each write tries
            // again.
            if (sprite && sprite != slot.lastSprite)
                if (auto s = findInterface<AnimatedSprite>(o, t.sprite)) {
                    s->setAnimatedSprite(*sprite);
                    slot.lastSprite = sprite;
                }
            break;
        default:
            break;
    }
}

void registerAnimComponents() {
    ComponentTypes::add<Animator>("Animator");
}

}  // namespace engine
