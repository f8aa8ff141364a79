#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using ListenerToken = uint64_t;

// A multicast event. Listeners may add or remove listeners (themselves included) while it is being
// raised: a removed listener is not called again, an added one is called from the next raise on.
template <class... A>
class Event {
public:
    ListenerToken add(std::function<void(A...)> fn) {
        auto e = std::make_shared<Entry>(Entry{++next_, std::move(fn), true});
        entries_.push_back(e);
        return e->token;
    }
    // Removes by token; unknown tokens are ignored.
    void remove(ListenerToken token) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->token == token) {
                entries_[i]->alive = false;
                entries_.erase(entries_.begin() + static_cast<long>(i));
                return;
            }
    }
    void clear() {
        for (auto& e : entries_)
            e->alive = false;
        entries_.clear();
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    void invoke(A... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->alive) e->fn(args...);
    }
    void operator()(A... args) { invoke(args...); }

private:
    struct Entry {
        ListenerToken token;
        std::function<void(A...)> fn;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerToken next_ = 0;
};

}  // namespace engine
