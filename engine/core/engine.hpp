#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/event.hpp"
#include "engine/core/input.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"

struct SDL_Renderer;

namespace engine {

// The size of the view in layout pixels. The 720x1280 layout is scaled to the screen's height; on a
// screen narrower than 9:16 it is scaled to the width instead, so the view grows taller.
struct Screen {
    static constexpr float kLayoutWidth = 720, kLayoutHeight = 1280;
    int pixelWidth = 720, pixelHeight = 1280;
    float viewWidth = kLayoutWidth, viewHeight = kLayoutHeight;  // what the screen shows, in layout pixels
    float scale = 1;                                             // screen pixels per layout pixel
    // Where the layout's top-left lies in view coordinates (the layout is centred).
    float layoutLeft = 0, layoutTop = 0;

    void resize(int pixelW, int pixelH);
    // Screen pixel -> layout pixel (top-left origin, y down).
    Vec2 pixelToLayout(Vec2 px) const;
    Vec2 layoutToPixel(Vec2 lp) const;
};

// Every live component in creation order, the start queue and the destroy queue.
class Objects {
public:
    ~Objects();
    void registerComponent(Component* c);
    void queueStart(Component* c);
    void queueDestroy(GameObject* o);
    void queueDestroy(Component* c);
    void runStarts();
    void runUpdates(int which);  // 1 fixed, 2 update, 4 late
    void flushDestroyed();
    void forget(Component* c);
    size_t componentCount() const { return live_.size() - holes_; }

private:
    std::vector<Component*> live_;
    size_t holes_ = 0;
    int iterating_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
};

enum class Phase {
    BeginFrame,   // before fixed steps: main-thread queues, HTTP polling
    AfterUpdate,  // after update, before routines and tweens
    AfterLate,    // after late update
    Sync,         // after the destroy queue: physics sync from transforms
    Draw,         // draw the frame
};

// Options of the process, set by the front before the boot.
struct RunOptions {
    bool headless = false;
    bool seedFixed = false;
    uint64_t seed = 0;
    // Frames per second the window paces to; the headless runner steps its fixed delta instead.
    int targetFrameRate = 70;
};

// The running engine: one per process, reset by tests.
class Engine {
public:
    static Engine& get();
    // Destroys every object and scene and starts a fresh engine on `clock` (the system clock when none).
    static void reset(std::unique_ptr<Clock> clock = nullptr);

    TimeState& timeState() { return time_; }
    Clock& clock() { return *clock_; }
    SceneManager& scenes() { return scenes_; }
    Objects& objects() { return objects_; }
    Routines& routines() { return routines_; }
    Tweens& tweens() { return tweens_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    RunOptions& options() { return options_; }

    // Set by the front; the draw systems read it. None in tests that do not draw.
    SDL_Renderer* renderer = nullptr;

    // One frame: time, BeginFrame hooks, fixed steps, starts, update, AfterUpdate hooks, routines, tweens,
    // late update, AfterLate hooks, the destroy queue, Sync hooks, Draw hooks; input is cleared at the end.
    void runFrame();

    using HookId = uint64_t;
    HookId addHook(Phase phase, std::function<void()> fn);
    void removeHook(HookId id);

    // Raised by the front when the app loses (true) or regains (false) the foreground.
    Event<bool> applicationPause;
    // The drawing target took a new size (a resized window): the screen is resized, then this is raised,
    // so that what was laid out for the old shape is laid out again.
    void resizeScreen(int pixelW, int pixelH);
    Event<> screenResized;
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Frames run so far; also Time::frameCount().
    uint64_t frame() const { return time_.frame; }

private:
    Engine(std::unique_ptr<Clock> clock);
    ~Engine();
    void runHooks(Phase p);
    friend struct EngineDeleter;

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    Objects objects_;
    SceneManager scenes_;
    Routines routines_;
    Tweens tweens_;
    Input input_;
    Screen screen_;
    RunOptions options_;
    bool paused_ = false;
    struct Hook {
        HookId id;
        Phase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    HookId nextHook_ = 0;
};

}  // namespace engine
