/*
 * Converts between world units, screen pixels and layout pixels, and picks the main camera. The
 * point conversions all rest on one matrix, rebuilt on each call from the camera's position, its
 * size and the current screen, so a moved camera counts at once. The main camera is likewise
 * searched for anew each time.
 */
#include "engine/render/camera.hpp"

#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

float Camera::pixelsPerUnit() const {
    const Screen& s = Engine::get().screen();
    // The floor keeps a zero or negative size from dividing by zero; size 5 on 1080 rows gives
    // 108.
    return s.pixelHeight / (2.0f * std::max(size, 1e-4f));
}

float Camera::halfWidth() const {
    const Screen& s = Engine::get().screen();
    return size * s.pixelWidth / static_cast<float>(s.pixelHeight);
}

// The camera's position lands mid-screen; the negative y scale turns y-up into y-down.
Affine2 Camera::worldToScreenMatrix() const {
    const Screen& s = Engine::get().screen();
    float ppu = pixelsPerUnit();
    Vec2 c = transform().position().xy();
    // Camera rotation is not used by the game; the view stays axis-aligned.
    return {ppu, 0, 0, -ppu, s.pixelWidth * 0.5f - c.x * ppu, s.pixelHeight * 0.5f + c.y * ppu};
}

Vec2 Camera::worldToScreen(Vec2 w) const {
    return worldToScreenMatrix().apply(w);
}
Vec2 Camera::screenToWorld(Vec2 p) const {
    return worldToScreenMatrix().inverse().apply(p);
}
Vec2 Camera::worldToLayout(Vec2 w) const {
    return Engine::get().screen().pixelToLayout(worldToScreen(w));
}
Vec2 Camera::layoutToWorld(Vec2 l) const {
    return screenToWorld(Engine::get().screen().layoutToPixel(l));
}

namespace {
void findCameras(GameObject* o, std::vector<Camera*>& out) {
    // An inactive object ends the walk for its whole subtree.
    if (!o->activeInHierarchy()) return;
    for (auto* c : o->getComponents<Camera>())
        if (c->enabled()) out.push_back(c);
    for (size_t i = 0; i < o->childCount(); ++i)
        findCameras(o->child(i), out);
}
}  // namespace

Camera* Camera::main() {
    std::vector<Camera*> cams;
    auto& sm = Engine::get().scenes();
    for (auto& sc : sm.scenes())
        for (size_t i = 0; i < sc->rootCount(); ++i)
            findCameras(sc->root(i), cams);
    if (Scene* p = sm.persistentScene())
        for (size_t i = 0; i < p->rootCount(); ++i)
            findCameras(p->root(i), cams);
    Camera* best = nullptr;
    for (auto* c : cams) {
        bool tagged = c->gameObject()->tag() == "MainCamera";
        bool bestTagged = best && best->gameObject()->tag() == "MainCamera";
        // The tag outranks depth: tagged at 5 beats untagged at 0. Full ties keep the first found,
        // so persistent cameras lose them.
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth)) best = c;
    }
    return best;
}

}  // namespace engine
