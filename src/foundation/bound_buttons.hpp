#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/toggle.hpp"

// The click and toggle listeners a popup bound, forgotten together (before binding again and when it
// goes), so a second bind never doubles a handler and a destroyed widget is skipped.
class BoundButtons {
public:
    void Bind(engine::ui::Button* b, std::function<void()> fn) {
        if (b) buttons_.emplace_back(engine::Ref<engine::ui::Button>(b), b->onClick.add(std::move(fn)));
    }
    void Bind(const engine::Ref<engine::ui::Button>& b, std::function<void()> fn) { Bind(b.get(), std::move(fn)); }
    void Bind(engine::ui::Toggle* t, std::function<void(bool)> fn) {
        if (t) toggles_.emplace_back(engine::Ref<engine::ui::Toggle>(t), t->onValueChanged.add(std::move(fn)));
    }
    void Bind(const engine::Ref<engine::ui::Toggle>& t, std::function<void(bool)> fn) {
        Bind(t.get(), std::move(fn));
    }
    void Clear() {
        for (auto& [b, token] : buttons_)
            if (b) b->onClick.remove(token);
        for (auto& [t, token] : toggles_)
            if (t) t->onValueChanged.remove(token);
        buttons_.clear();
        toggles_.clear();
    }
    ~BoundButtons() { Clear(); }

private:
    std::vector<std::pair<engine::Ref<engine::ui::Button>, engine::ListenerToken>> buttons_;
    std::vector<std::pair<engine::Ref<engine::ui::Toggle>, engine::ListenerToken>> toggles_;
};
