#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/ui/button.hpp"

// The click listeners a popup bound, forgotten together (before binding again and when it goes), so
// a second bind never doubles a handler and a destroyed button is skipped.
class BoundButtons {
public:
    void Bind(engine::ui::Button* b, std::function<void()> fn) {
        if (!b) return;
        bound_.emplace_back(engine::Ref<engine::ui::Button>(b), b->onClick.add(std::move(fn)));
    }
    void Clear() {
        for (auto& [b, t] : bound_)
            if (b) b->onClick.remove(t);
        bound_.clear();
    }
    ~BoundButtons() { Clear(); }

private:
    std::vector<std::pair<engine::Ref<engine::ui::Button>, engine::ListenerToken>> bound_;
};
