/*
 * Keeps coroutines in a list of entries and resumes them frame by frame. start takes over the
 * handle and runs the coroutine to its first wait; the awaiters record in the promise what it
 * waits for, and step resumes those whose wait has ended. Nested routines form a child chain under
 * one entry, and only the innermost is tested and resumed. Resumed code may start or stop
 * routines, so entries are looked up again by id, and depth_ holds back erasing while a coroutine
 * runs.
 */
#include "engine/core/routine.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

void Routine::await_resume() {
    if (!h_) return;
    auto parent = h_.promise().parent;
    // Unlinked before the rethrow, so that a parent which catches the error is the innermost again
    // and its own next wait is the one tested.
    if (parent) Handle::from_address(parent.address()).promise().child = {};
    if (auto err = h_.promise().error) std::rethrow_exception(err);
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = kind;
    // Noted for each kind, so that even waitSeconds(0) lasts into a later frame. At game time
    // 10.0, waitSeconds(0.5f) gives a waitUntil of 10.5.
    p.waitFrame = Time::frameCount();
    p.predicate = nullptr;
    if (kind == Routine::WaitKind::GameSeconds)
        p.waitUntil = Time::time() + seconds;
    else if (kind == Routine::WaitKind::RealSeconds)
        p.waitUntil = Time::realtimeSinceStartup() + seconds;
}

void detail::setPredicate(Routine::Handle h, std::function<bool()> fn) {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Until;
    p.waitFrame = Time::frameCount();
    p.predicate = std::move(fn);
}

namespace {
Routine::Handle innermost(Routine::Handle h) {
    while (h.promise().child)
        h = h.promise().child;
    return h;
}

bool waitOver(Routine::promise_type& p) {
    if (Time::frameCount() <= p.waitFrame) return false;
    switch (p.wait) {
        case Routine::WaitKind::None:
        case Routine::WaitKind::Frame:
            return true;
        case Routine::WaitKind::GameSeconds:
            // The margin lets a clock that falls just short through rounding, such as
            // 10.4999999999 for 10.5, count as having arrived.
            return Time::time() + 1e-9 >= p.waitUntil;
        case Routine::WaitKind::RealSeconds:
            return Time::realtimeSinceStartup() + 1e-9 >= p.waitUntil;
        case Routine::WaitKind::Until:
            return !p.predicate || p.predicate();
    }
    return true;
}
}  // namespace

Routines::~Routines() {
    clear();
}

RoutineId Routines::start(GameObject* host, Routine r) {
    if (!r.valid()) return 0;
    if (!host || !host->activeInHierarchy() || host->destroying()) {
        logWarning("routine not started: host ", host ? host->name() : std::string("(none)"), " is inactive");
        return 0;
    }
    // release hands ownership of the coroutine frame to the entry. Ids start at 1, which leaves 0
    // to mean not started.
    Entry e{++next_, Ref<GameObject>(host), host->instanceId(), r.release()};
    RoutineId id = e.id;
    entries_.push_back(std::move(e));
    resume(entries_.back());
    return id;
}

bool Routines::resume(Entry& e) {
    RoutineId id = e.id;
    // While this is set, stop only leaves a request, since a coroutine's frame must not be
    // destroyed while it executes.
    e.running = true;
    ++depth_;
    auto h = innermost(e.handle);
    h.promise().wait = Routine::WaitKind::None;
    h.resume();
    --depth_;
    // The entry may have moved if routines were started during the step.
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& x) { return x.id == id; });
    if (it == entries_.end()) return false;
    it->running = false;
    if (it->handle.done()) {
        // A child's error reaches its parent through await_resume, so only one that leaves the
        // outermost routine is logged here.
        if (auto err = it->handle.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                logError("routine failed: ", ex.what());
            } catch (...) {
                logError("routine failed");
            }
        }
        destroyEntry(*it);
        return false;
    }
    if (it->stopRequested) {
        destroyEntry(*it);
        return false;
    }
    return true;
}

void Routines::destroyEntry(Entry& e) {
    if (e.handle) {
        // Emptied first, so a nested stop skips this entry. After destroy, e is not touched again,
        // because those destructors may change entries_ and leave the reference dangling.
        auto h = std::exchange(e.handle, {});
        e.stopRequested = true;
        h.destroy();  // runs the locals' destructors (release guards), which may stop other routines
    }
    if (depth_ == 0) {
        std::erase_if(entries_, [](const Entry& x) { return !x.handle; });
    }
}

void Routines::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id && e.handle) {
            if (e.running) {
                e.stopRequested = true;
            } else {
                destroyEntry(e);
            }
            return;
        }
}

void Routines::stopAll(GameObject* host) {
    if (!host) return;
    uint64_t hid = host->instanceId();
    // Ids are gathered first because stop can erase from entries_.
    std::vector<RoutineId> ids;
    for (auto& e : entries_)
        if (e.hostId == hid && e.handle) ids.push_back(e.id);
    for (auto id : ids)
        stop(id);
}

bool Routines::running(RoutineId id) const {
    for (auto& e : entries_)
        if (e.id == id) return e.handle && !e.stopRequested;
    return false;
}

size_t Routines::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (e.handle && !e.stopRequested) ++n;
    return n;
}

void Routines::step() {
    // Routines started during this step wait for the next frame (their first step already ran).
    std::vector<RoutineId> ids;
    ids.reserve(entries_.size());
    for (auto& e : entries_)
        if (e.handle) ids.push_back(e.id);
    for (RoutineId id : ids) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& x) { return x.id == id; });
        if (it == entries_.end() || !it->handle || it->stopRequested) continue;
        GameObject* host = it->host.get();
        // An inactive host ends the routine rather than pausing it; reactivating the host does not
        // bring it back.
        if (!host || !host->activeInHierarchy() || host->destroying()) {
            destroyEntry(*it);
            continue;
        }
        if (!waitOver(innermost(it->handle).promise())) continue;
        resume(*it);
    }
    std::erase_if(entries_, [](const Entry& x) { return !x.handle; });
}

void Routines::clear() {
    while (!entries_.empty()) {
        // Detached and popped before destroy, so destructors that call back in see a consistent
        // list; the loop also catches whatever they start.
        auto h = std::exchange(entries_.back().handle, {});
        entries_.pop_back();
        if (h) h.destroy();
    }
}

RoutineId startRoutine(GameObject* host, Routine r) {
    return Engine::get().routines().start(host, std::move(r));
}
void stopRoutine(RoutineId id) {
    Engine::get().routines().stop(id);
}
void stopAllRoutines(GameObject* host) {
    Engine::get().routines().stopAll(host);
}

}  // namespace engine
