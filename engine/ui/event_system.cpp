/*
 * Finds the graphic under a pointer and turns raw pointer events into presses, drags and clicks.
 * The hook feeds the frame's events to process(), which raycasts on a press, remembers the
 * handlers' objects by pointer id, and sends later moves and the release to those objects rather
 * than to whatever is under the pointer by then. raycastAll sorts the canvases and hitTree
 * searches one of them. Presses and the selection live in one static State, which install()
 * resets.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/core/engine.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

namespace {

// Reverse hierarchy order: the last drawn is hit first. Masks clip hits as they clip drawing.
Graphic* hitTree(GameObject* o, const Affine2& parentToCanvas, Vec2 p, bool root) {
    if (!o->activeInHierarchy()) return nullptr;
    // Cuts off the whole subtree, so a group further down can't turn hits back on.
    if (auto* g = o->getComponent<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) return nullptr;
    RectTransform* rt = o->getComponent<RectTransform>();
    Affine2 m = root || !rt ? parentToCanvas : parentToCanvas * rt->localToParent();
    // p stays in canvas space all the way down; the inverse brings it into this object's space for
    // the mask and hit tests.
    Vec2 local = m.inverse().apply(p);
    if (auto* mask = o->getComponent<RectMask>())
        if (mask->enabled() && rt && !rt->rect().contains(local)) return nullptr;
    // Children are drawn after their parent's graphics, so they are tried first.
    for (size_t i = o->childCount(); i-- > 0;)
        if (Graphic* g = hitTree(o->child(i), m, p, false)) return g;
    auto& comps = o->components();
    for (size_t i = comps.size(); i-- > 0;)
        if (auto* gr = dynamic_cast<Graphic*>(comps[i].get()))
            if (gr->enabled() && gr->raycastTarget && gr->hit(local)) return gr;
    return nullptr;
}

// Searches from the hit object upwards and returns the handler's owner, which the press can hold
// as a Ref. Down, click and drag are looked up separately, so they may end on different objects. A
// null object gives null for both results.
template <class H>
GameObject* handlerIn(GameObject* o, H** out) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (c->isActiveAndEnabled())
                if (auto* h = dynamic_cast<H*>(c.get())) {
                    *out = h;
                    return o;
                }
    *out = nullptr;
    return nullptr;
}

struct Press {
    Ref<GameObject> down, click, drag;
    PointerEventData data;
};

struct State {
    Ref<GameObject> selected;
    std::map<int, Press> presses;
};
State& st() {
    static State s;
    return s;
}

void collectCanvases(GameObject* o, std::vector<Canvas*>& out) {
    if (!o->activeInHierarchy()) return;
    if (auto* c = o->getComponent<Canvas>()) {
        // A disabled canvas is left out together with the canvases inside it.
        if (c->enabled()) out.push_back(c);
        return;  // nested canvases are hit through their root
    }
    for (size_t i = 0; i < o->childCount(); ++i)
        collectCanvases(o->child(i), out);
}

// Components found as handlers are looked up again each time, so a destroyed one is never called.
template <class H>
H* handlerOn(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    if (!g || g->destroying()) return nullptr;
    for (auto& c : g->components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get())) return h;
    return nullptr;
}

bool isUnder(GameObject* o, GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

Graphic* GraphicRaycaster::raycast(Vec2 canvasPoint) const {
    if (!isOn()) return nullptr;
    return hitTree(gameObject(), Affine2{}, canvasPoint, true);
}

Graphic* EventSystem::raycastAll(Vec2 layout) {
    std::vector<Canvas*> canvases;
    auto& sm = Engine::get().scenes();
    for (auto& sc : sm.scenes())
        for (size_t i = 0; i < sc->rootCount(); ++i)
            collectCanvases(sc->root(i), canvases);
    if (Scene* p = sm.persistentScene())
        for (size_t i = 0; i < p->rootCount(); ++i)
            collectCanvases(p->root(i), canvases);
    // Top-most first: screen canvases over camera ones, then sorting layer, order, later in hierarchy.
    std::vector<std::tuple<int, int, int, int, Canvas*>> order;
    for (size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        // 1 << 20 puts screen canvases, and camera ones with no camera, above cameras of a depth
        // below 1048576.
        int cam =
            c->space() == engine::Renderer::Space::ScreenCanvas || !c->camera ? 1 << 20 : c->camera->depth;
        order.emplace_back(cam, SortingLayers::index(c->sortingLayer), c->orderInLayer, static_cast<int>(i),
                           c);
    }
    // Compares field by field, highest first. The list position differs for every canvas, so ties
    // end there and the pointers are not compared.
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a > b; });
    Vec2 p = layoutToCanvas(layout);
    for (auto& t : order) {
        Canvas* c = std::get<4>(t);
        auto* rc = c->gameObject()->getComponent<GraphicRaycaster>();
        if (!rc) continue;
        if (Graphic* g = rc->raycast(p)) return g;
    }
    return nullptr;
}

GameObject* EventSystem::currentSelected() {
    return st().selected.get();
}
void EventSystem::setSelected(GameObject* o) {
    st().selected = o;
}

void EventSystem::process(const PointerEventLike& e) {
    auto& s = st();
    Vec2 cp = layoutToCanvas(e.position);
    if (e.kind == PointerEventLike::Kind::Down) {
        // A lost release (focus change, dropped event): end the old press first so nothing stays held.
        if (s.presses.count(e.id)) {
            s.presses[e.id].click.reset();
            process({PointerEventLike::Kind::Up, e.id, s.presses[e.id].data.position});
        }
        Graphic* g = raycastAll(e.position);
        GameObject* hit = g ? g->gameObject() : nullptr;
        Press pr;
        pr.data.pointerId = e.id;
        pr.data.position = e.position;
        pr.data.canvasPosition = pr.data.pressPosition = cp;
        pr.data.hit = hit;
        IPointerDownHandler* dh;
        IPointerClickHandler* ch;
        IDragHandler* gh;
        pr.down = handlerIn(hit, &dh);
        pr.click = handlerIn(hit, &ch);
        pr.drag = handlerIn(hit, &gh);
        // A press on nothing clears the selection. This comes before the handler call, so
        // onPointerDown can select something else.
        s.selected = pr.click ? pr.click : pr.down;
        s.presses[e.id] = pr;
        // Passes the stored data, not the local copy, so what the handler changes in it is still
        // there for later moves and the release.
        if (dh) dh->onPointerDown(s.presses[e.id].data);
        return;
    }
    auto it = s.presses.find(e.id);
    if (it == s.presses.end()) return;
    Press& pr = it->second;
    // Must come before canvasPosition is overwritten, as that still holds the previous event's
    // point.
    pr.data.delta = cp - pr.data.canvasPosition;
    pr.data.canvasPosition = cp;
    pr.data.position = e.position;
    if (e.kind == PointerEventLike::Kind::Move) {
        // Measured from the press, not the last event: pressed at (100, 100), a move to (106, 108)
        // is 10 away and starts the drag. With no drag handler the press can't become a drag, and
        // may still click however far it moved.
        if (!pr.data.dragging && pr.drag && Vec2::distance(cp, pr.data.pressPosition) >= kDragThreshold) {
            pr.data.dragging = true;
            if (auto* h = handlerOn<IDragHandler>(pr.drag)) h->onBeginDrag(pr.data);
        }
        if (pr.data.dragging)
            if (auto* h = handlerOn<IDragHandler>(pr.drag)) h->onDrag(pr.data);
        return;
    }
    // Up: release, then a click when it ends over the pressed object without dragging.
    Press done = pr;
    // Erased before any handler runs: pr is invalid after this, so done is a copy, and a handler
    // that calls process() finds the pointer free.
    s.presses.erase(it);
    // Looked up before onPointerUp, while a pressed widget still has its shrunken size.
    Graphic* g = raycastAll(e.position);
    done.data.hit = g ? g->gameObject() : nullptr;
    if (auto* h = handlerOn<IPointerUpHandler>(done.down)) h->onPointerUp(done.data);
    // A drag rules out the click, even when it ends where it began.
    if (done.data.dragging) {
        if (auto* h = handlerOn<IDragHandler>(done.drag)) h->onEndDrag(done.data);
    } else if (done.click && done.data.hit && isUnder(done.data.hit, done.click.get())) {
        if (auto* h = handlerOn<IPointerClickHandler>(done.click)) h->onPointerClick(done.data);
    }
}

void EventSystem::install() {
    st() = State{};
    Engine::get().addHook(Phase::BeginFrame, [] {
        // Taken in order, so a press and release within one frame still make a click.
        for (const PointerEvent& pe : Engine::get().input().pointerEvents()) {
            PointerEventLike e{pe.kind == PointerEvent::Kind::Down ? PointerEventLike::Kind::Down
                               : pe.kind == PointerEvent::Kind::Up ? PointerEventLike::Kind::Up
                                                                   : PointerEventLike::Kind::Move,
                               pe.id, pe.position};
            process(e);
        }
    });
}

}  // namespace engine::ui
