#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"

namespace engine {

// Plays an animator controller on its object and the objects below it. Steps in update (game time, or
// real time with `unscaledTime`): advances the states, takes the first transition whose conditions hold
// (any-state ones first), crossfades the two states during a transition and writes the animated
// properties. A trigger stays set until a transition consumes it, so one set at any time is consumed at
// the next step. Switching the object or the component off and on starts over from the default state
// with the parameters at their defaults, so pooled objects replay from the start.
class Animator : public Component {
public:
    // A state as the layer sees it now.
    struct StateInfo {
        const AnimState* state = nullptr;  // none: no controller (or no next state)
        float normalizedTime = 0;          // 0 at entry, 1 after one length; keeps growing
        bool valid() const { return state != nullptr; }
        std::string_view fullPath() const {
            return state ? std::string_view(state->fullPath) : std::string_view();
        }
        int32_t fullPathHash() const { return state ? state->fullPathHash : 0; }
        // True for the full path ("Base Layer.Close") or the short name ("Close").
        bool is(std::string_view name) const {
            return state && (state->fullPath == name || state->name == name);
        }
    };

    std::string controllerName;  // "popup" -> assets/anim/popup.controller.json
    bool unscaledTime = false;
    float speed = 1;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Uses a controller made in code (tests, tools); none stops animating.
    void setController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* controller() const { return controller_.get(); }

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // Jumps to a state (full path or short name on `layer`) at a normalised time, dropping any transition.
    void play(std::string_view state, int layer = 0, float normalizedTime = 0);

    StateInfo currentState(int layer = 0) const;
    // The state a transition is moving into; invalid when not in a transition.
    StateInfo nextState(int layer = 0) const;
    // The next state during a transition, else the current one: what "is it still closing?" asks.
    StateInfo currentOrNextState(int layer = 0) const;
    bool currentOrNextStateIs(std::string_view fullPath, int layer = 0) const {
        return currentOrNextState(layer).is(fullPath);
    }
    bool isInTransition(int layer = 0) const;
    // The running transition's name ("" when unnamed or not in a transition).
    std::string_view transitionName(int layer = 0) const;

    // Advances by `dt` seconds and writes the pose (update does this with the frame's delta).
    void step(float dt);
    // Re-finds the animated objects (after adding or renaming children).
    void rebind();

private:
    struct LayerState {
        int current = 0;
        float time = 0;  // seconds into the current state, speed applied
        int next = -1;
        float nextTime = 0;
        float elapsed = 0, duration = 0;
        const AnimTransition* transition = nullptr;
    };
    struct Target {
        std::string path;
        Ref<GameObject> object;
        Ref<Component> color, alpha, sprite;
    };
    struct Slot {
        int target;
        AnimProperty property;
        const std::string* lastSprite = nullptr;
    };

    bool ensureController();
    void resetState();
    void buildBindings();
    bool conditionsHold(const AnimTransition& t) const;
    bool exitTimeReached(const AnimTransition& t, const AnimState& s, float prevN, float newN) const;
    void startTransition(LayerState& ls, const AnimTransition& t, float dt, float targetSpeed);
    void apply();
    void evaluate(const AnimState& st, int layer, int state, float time, bool second);
    GameObject* targetObject(Target& t);
    void write(Slot& slot, float value, const std::string* sprite);

    std::shared_ptr<const AnimatorController> controller_;
    std::string loadedName_;
    std::vector<LayerState> layers_;
    std::vector<bool> params_;
    bool needsReset_ = false;
    std::vector<Target> targets_;
    std::vector<Slot> slots_;
    std::vector<std::vector<std::vector<int>>> curveSlots_;  // [layer][state][curve] -> slot
    // Scratch of one evaluation: the two states' values per slot.
    std::vector<float> valueA_, valueB_;
    std::vector<const std::string*> spriteA_, spriteB_;
    std::vector<uint8_t> has_;  // bit 1: first state, bit 2: second
};

// Registers Animator with ComponentTypes.
void registerAnimComponents();

}  // namespace engine
