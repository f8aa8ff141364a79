/*
 * Runs the frame loop and the bookkeeping of live components. Components enter a flat list and a
 * start queue; runFrame drains the starts, walks the list once for each kind of update, then
 * empties the destroy queues before the Sync and Draw hooks run. Destruction is deferred, so an
 * update can ask for it while the list is being walked. One engine sits behind get(), created on
 * first use and replaced by reset().
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

// ---- Screen ----

void Screen::resize(int w, int h) {
    // At least one pixel, so neither the aspect nor the scale divides by zero.
    pixelWidth = std::max(1, w);
    pixelHeight = std::max(1, h);
    float aspect = static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight);
    // 1080x2400 has aspect 0.45, below 0.5625: the view is 720 wide and 720 / 0.45 = 1600 high,
    // scale is 2400 / 1600 = 1.5 and layoutTop is (1600 - 1280) / 2 = 160.
    if (aspect >= kLayoutWidth / kLayoutHeight) {
        viewHeight = kLayoutHeight;
        viewWidth = kLayoutHeight * aspect;
    } else {
        viewWidth = kLayoutWidth;
        viewHeight = kLayoutWidth / aspect;
    }
    scale = static_cast<float>(pixelHeight) / viewHeight;
    layoutLeft = (viewWidth - kLayoutWidth) * 0.5f;
    layoutTop = (viewHeight - kLayoutHeight) * 0.5f;
}

Vec2 Screen::pixelToLayout(Vec2 px) const {
    return {px.x / scale - layoutLeft, px.y / scale - layoutTop};
}
Vec2 Screen::layoutToPixel(Vec2 lp) const {
    return {(lp.x + layoutLeft) * scale, (lp.y + layoutTop) * scale};
}

// ---- Objects ----

Objects::~Objects() = default;

void Objects::registerComponent(Component* c) {
    c->slot_ = live_.size();
    live_.push_back(c);
}

void Objects::forget(Component* c) {
    if (c->slot_ < live_.size() && live_[c->slot_] == c) {
        // Leaves a hole instead of erasing, so the other slots stay right and a running update
        // pass keeps its indices.
        live_[c->slot_] = nullptr;
        ++holes_;
    }
    c->slot_ = SIZE_MAX;
}

void Objects::queueStart(Component* c) {
    if (c->startQueued_ || c->started_) return;
    c->startQueued_ = true;
    startQueue_.emplace_back(c);
}

void Objects::queueDestroy(GameObject* o) {
    if (o->destroying_) return;
    o->destroying_ = true;
    destroyObjects_.emplace_back(o);
}

void Objects::queueDestroy(Component* c) {
    // Duplicates are allowed here; flushDestroyed skips an entry that is gone or already marked
    // destroyed.
    destroyComponents_.emplace_back(c);
}

void Objects::runStarts() {
    // Components made by a start are started in the same pass.
    for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
        // Takes the queue away first, because start() may append to startQueue_. What is left
        // after 16 rounds waits for the next call.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            // An inactive component leaves the queue unstarted; with its flag cleared, queueStart
            // can accept it again.
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->start();
        }
    }
}

void Objects::runUpdates(int which) {
    ++iterating_;
    // The count is fixed up front and access is by index: components registered during the pass
    // may reallocate the list, and are not visited until a later one.
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !(c->hookMask_ & which) || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (which == 1)
            c->fixedUpdate();
        else if (which == 2)
            c->update();
        else
            c->lateUpdate();
    }
    --iterating_;
}

void Objects::flushDestroyed() {
    // onDisable and onDestroy may queue more destruction, which the next round takes, up to 64
    // rounds.
    for (int round = 0; round < 64 && (!destroyComponents_.empty() || !destroyObjects_.empty()); ++round) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c || c->destroyed_) continue;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
            c->destroyed_ = true;
            if (c->awoken_) c->onDestroy();
            GameObject* owner = c->owner_;
            auto& v = owner->components_;
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i].get() == c) {
                    // Holds the component until the erase is done, so its release finds the
                    // owner's list consistent.
                    auto keep = std::move(v[i]);
                    v.erase(v.begin() + static_cast<long>(i));
                    break;
                }
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& r : objs) {
            GameObject* o = r.get();
            if (!o) continue;
            o->runDestroyHooks();
            o->detachFromOwner(nullptr);
        }
    }
    // Compacts in creation order, only when no pass is walking the list and over a quarter is
    // holes: 65 holes in 250 entries qualify, 65 in 300 do not.
    if (iterating_ == 0 && holes_ > 64 && holes_ * 4 > live_.size()) {
        size_t w = 0;
        for (size_t i = 0; i < live_.size(); ++i)
            if (live_[i]) {
                live_[i]->slot_ = w;
                live_[w++] = live_[i];
            }
        live_.resize(w);
        holes_ = 0;
    }
}

// ---- Engine ----

namespace {
Engine* gEngine = nullptr;
}

// Engine's destructor is private; this is the friend that may call it, named at namespace scope to
// match the friend declaration.
struct EngineDeleter {
    void operator()(Engine* e) const { delete e; }
};

namespace {
std::unique_ptr<Engine, EngineDeleter>& holder() {
    static std::unique_ptr<Engine, EngineDeleter> h;
    return h;
}
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    time_.clock = clock_.get();
    // Time counts from the engine's creation, so the first frame has a real delta too.
    time_.startReal = time_.lastReal = clock_->realSeconds();
    time_.started = true;
    screen_.resize(720, 1280);
}

Engine::~Engine() {
    routines_.clear();
    tweens_.clear();
    scenes_.clear();
}

Engine& Engine::get() {
    if (!gEngine) {
        holder().reset(new Engine(std::make_unique<SystemClock>()));
        gEngine = holder().get();
    }
    return *gEngine;
}

void Engine::reset(std::unique_ptr<Clock> clock) {
    if (gEngine) {
        // Tear down while get() still answers this engine: destructors may reach it.
        gEngine->routines_.clear();
        gEngine->tweens_.clear();
        gEngine->scenes_.clear();
    }
    holder().reset();
    // Cleared only after the old engine is deleted, since get() on a null pointer would create
    // another one.
    gEngine = nullptr;
    holder().reset(new Engine(clock ? std::move(clock) : std::make_unique<SystemClock>()));
    gEngine = holder().get();
}

Engine::HookId Engine::addHook(Phase phase, std::function<void()> fn) {
    hooks_.push_back({++nextHook_, phase, std::move(fn)});
    return nextHook_;
}

void Engine::removeHook(HookId id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::runHooks(Phase p) {
    std::vector<std::function<void()>*> fns;
    for (auto& h : hooks_)
        if (h.phase == p) fns.push_back(&h.fn);
    // Hooks added while running wait for the next frame; copy to survive removal.
    std::vector<std::function<void()>> copies;
    copies.reserve(fns.size());
    for (auto* f : fns)
        copies.push_back(*f);
    // A hook removed by an earlier one in this loop still runs this time.
    for (auto& f : copies)
        f();
}

void Engine::resizeScreen(int w, int h) {
    if (w == screen_.pixelWidth && h == screen_.pixelHeight) return;
    screen_.resize(w, h);
    screenResized.invoke();
}

void Engine::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    applicationPause.invoke(paused);
}

void Engine::runFrame() {
    int fixedSteps = time_.beginFrame();
    scenes_.beginFrame();
    runHooks(Phase::BeginFrame);
    objects_.runStarts();
    for (int i = 0; i < fixedSteps; ++i)
        objects_.runUpdates(1);
    // Catches components made by the fixed steps, so they get their first update this frame. Those
    // made during update start next frame and miss this lateUpdate.
    objects_.runStarts();
    objects_.runUpdates(2);
    runHooks(Phase::AfterUpdate);
    routines_.step();
    tweens_.step();
    objects_.runUpdates(4);
    runHooks(Phase::AfterLate);
    objects_.flushDestroyed();
    scenes_.endFrame();
    runHooks(Phase::Sync);
    runHooks(Phase::Draw);
    input_.endFrame();
}

}  // namespace engine
