/*
 * Walks the live object tree and turns the buttons, toggles and texts a player can see into JSON
 * arrays. Both dumps share one traversal and one visibility test, then apply their own component
 * filter and append an entry for each match. Nothing is cached, so each call reflects the tree at
 * that moment.
 */
#include "engine/ui/ui_dump.hpp"

#include <functional>

#include "engine/core/engine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/toggle.hpp"

namespace engine::ui {

namespace {

// Shown: active, under an enabled canvas, not faded out by a canvas group.
bool shown(const GameObject* o) {
    if (!o->activeInHierarchy() || groupAlpha(o) <= 0) return false;
    RectTransform* rt = o->getComponent<RectTransform>();
    Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
    return canvas && canvas->isActiveAndEnabled();
}

// Visits a parent before its children, and the persistent scene after the loaded ones. An inactive
// object ends the descent, so its whole subtree is skipped.
void eachObject(const std::function<void(GameObject*)>& visit) {
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        visit(o);
        for (size_t i = 0; i < o->childCount(); ++i) walk(o->child(i));
    };
    auto& sm = Engine::get().scenes();
    for (auto& sc : sm.scenes())
        for (size_t i = 0; i < sc->rootCount(); ++i) walk(sc->root(i));
    if (Scene* p = sm.persistentScene())
        for (size_t i = 0; i < p->rootCount(); ++i) walk(p->root(i));
}

// An object counts as being under itself; a null start gives false.
bool isUnder(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

// Builds the path from the leaf upwards, putting each parent in front; a null object gives an
// empty string.
std::string objectPath(const GameObject* o) {
    std::string path = o ? o->name() : "";
    for (const GameObject* p = o ? o->parent() : nullptr; p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

nlohmann::json dumpButtons() {
    nlohmann::json out = nlohmann::json::array();
    eachObject([&](GameObject* o) {
        // Every widget a tap works: buttons and toggles (switches, tabs); a toggle also says its state.
        Selectable* b = o->getComponent<Button>();
        // Looked up only when there is no Button, so an object carrying both is reported as a
        // button, without "on".
        auto* toggle = b ? nullptr : o->getComponent<Toggle>();
        if (toggle) b = toggle;
        if (!b || !b->isActiveAndEnabled() || !shown(o)) return;
        // Needs no null check: shown() is false for an object without a RectTransform.
        RectTransform* rt = o->getComponent<RectTransform>();
        Rect r = rt->canvasBounds();
        // Bounds of x 10, y 20, w 100, h 40 give the centre (60, 40), which is then converted to
        // layout space for the raycast and the output.
        Vec2 c = canvasToLayout({r.x + r.w / 2, r.y + r.h / 2});
        // Reachable: a tap at the centre lands on this button, not on something drawn over it.
        Graphic* hit = EventSystem::raycastAll(c);
        // The topmost graphic is often a child such as the label, so "reachable" accepts a hit
        // anywhere in the widget's subtree; no hit at all gives false.
        nlohmann::json entry = {{"name", o->name()},
                                {"path", objectPath(o)},
                                {"interactable", b->isInteractable()},
                                {"reachable", hit && isUnder(hit->gameObject(), o)},
                                {"center", {c.x, c.y}}};
        if (toggle) entry["on"] = toggle->isOn();
        out.push_back(std::move(entry));
    });
    return out;
}

nlohmann::json dumpTexts() {
    nlohmann::json out = nlohmann::json::array();
    eachObject([&](GameObject* o) {
        auto* t = o->getComponent<Text>();
        if (!t || !t->isActiveAndEnabled() || t->text.empty() || !shown(o)) return;
        // Stays JSON null both when the object has no key source and when the source returns an
        // empty key.
        nlohmann::json key = nullptr;
        if (auto* k = o->getComponent<TextKeySource>()) {
            std::string s = k->textKey();
            if (!s.empty()) key = s;
        }
        out.push_back({{"path", objectPath(o)}, {"text", t->text}, {"key", key}});
    });
    return out;
}

}  // namespace engine::ui
