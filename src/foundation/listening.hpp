#pragma once
// Listener tokens that take themselves off their events when their holder goes, so a screen that
// listens to a long-lived event never leaves a call into a destroyed object behind.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/event.hpp"

class Listening {
public:
    Listening() = default;
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;
    ~Listening() { Clear(); }

    // `event` must outlive this holder or its Clear.
    template <class... A, class F>
    void Listen(engine::Event<A...>& event, F&& fn) {
        const engine::ListenerToken token = event.add(std::function<void(A...)>(std::forward<F>(fn)));
        removers_.push_back([&event, token] { event.remove(token); });
    }
    void Clear() {
        for (auto& remove : removers_)
            remove();
        removers_.clear();
    }
    bool empty() const { return removers_.empty(); }

private:
    std::vector<std::function<void()>> removers_;
};
