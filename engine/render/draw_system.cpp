#include "engine/render/draw_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/bake_cache.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/painter.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sorting_layers.hpp"
#include "engine/render/sprites.hpp"
#include "engine/render/text_block.hpp"

namespace engine::render {

namespace {

// What the passes below ask of a renderer, read once in the walk: each pass filters every item, and
// asking the renderers again would touch each of them once more per pass.
struct Item {
    Renderer* r;
    uint64_t sortKey;  // sorting layer, then order in layer
    int seq;           // hierarchy order, for ties
    int objectLayer;   // the object's layer, for the cameras' culling masks
    Renderer::Space space;
    bool overCanvases;
};

struct Collected {
    std::vector<Item> items;
    std::vector<Camera*> cameras;
    int seq = 0;
};

enum class Kind : uint8_t { Other, Renderer, Camera };

// What a component is to the draw system, remembered per concrete type: the walk meets every component
// of every object each frame, and most are neither, so two failing dynamic_casts each cost more than
// the rest of the walk. A small table by the type's address answers first (a handful of types make up
// a frame), the map behind it for the rest.
Kind kindOf(Component* c) {
    struct Seen {
        const std::type_info* type = nullptr;
        Kind kind = Kind::Other;
    };
    static Seen recent[64];
    static std::unordered_map<const std::type_info*, Kind> kinds;
    const std::type_info* type = &typeid(*c);
    Seen& slot = recent[(reinterpret_cast<uintptr_t>(type) >> 4) % 64];
    if (slot.type == type) return slot.kind;
    auto it = kinds.find(type);
    Kind k = Kind::Other;
    if (it != kinds.end()) {
        k = it->second;
    } else {
        k = dynamic_cast<Renderer*>(c) ? Kind::Renderer : dynamic_cast<Camera*>(c) ? Kind::Camera : Kind::Other;
        kinds.emplace(type, k);
    }
    slot = {type, k};
    return k;
}

void collect(GameObject* o, Collected& out) {
    if (!o->activeInHierarchy() || o->destroying()) return;
    bool stop = false;
    for (auto& c : o->components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        // Components derive from Component without virtual bases, so the kind makes the downcast exact.
        const Kind k = kindOf(comp);
        if (k == Kind::Renderer) {
            auto* r = static_cast<Renderer*>(comp);
            // The order's sign bit flipped: signed order as unsigned, below the layer.
            const auto layer = static_cast<uint32_t>(r->sortingLayerIndex());
            const uint64_t key = uint64_t{layer} << 32 | (static_cast<uint32_t>(r->orderInLayer) ^ 0x80000000u);
            out.items.push_back({r, key, out.seq++, o->layer(), r->space(), r->overCanvases});
            stop |= r->drawsChildren();
        } else if (k == Kind::Camera) {
            out.cameras.push_back(static_cast<Camera*>(comp));
        }
    }
    if (stop) return;
    for (size_t i = 0; i < o->childCount(); ++i)
        collect(o->child(i), out);
}

bool before(const Item& a, const Item& b) {
    return a.sortKey < b.sortKey || (a.sortKey == b.sortKey && a.seq < b.seq);
}

bool operator==(const Item& a, const Item& b) {
    return a.r == b.r && a.sortKey == b.sortKey && a.seq == b.seq && a.objectLayer == b.objectLayer &&
           a.space == b.space && a.overCanvases == b.overCanvases;
}

// One pass's items in drawing order, sorted again only when they differ from the last frame's: most
// frames draw the same renderers in the same order.
struct SortedPass {
    std::vector<Item> unsorted, sorted;
    void sort(std::vector<Item>& list) {
        if (list != unsorted) {
            unsorted = list;
            std::sort(list.begin(), list.end(), before);
            sorted = list;
            return;
        }
        list = sorted;
    }
};

int gLastItems = 0;

// Draws the items in order. Each one's renderer and object are cold by its turn (the pixels drawn in
// between push them out of the cache), so they are asked for a few items ahead: the renderer first, its
// object's transform once the renderer is in.
template <class ContextOf>
void drawItems(const std::vector<Item>& items, ContextOf contextOf) {
    constexpr size_t kRendererAhead = 8, kObjectAhead = 4;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kRendererAhead < n) {
            const auto* p = reinterpret_cast<const char*>(items[i + kRendererAhead].r);
            for (int line = 0; line < 256; line += 64)
                __builtin_prefetch(p + line);
        }
        if (i + kObjectAhead < n)
            if (const GameObject* o = items[i + kObjectAhead].r->gameObject()) {
                const auto* t = reinterpret_cast<const char*>(&o->transform());
                __builtin_prefetch(t);
                __builtin_prefetch(t + 64);
            }
        items[i].r->draw(contextOf(items[i]));
    }
}

}  // namespace

void install() {
    Sprites::dropTextures();
    TextCache::dropTextures();
    Engine::get().addHook(Phase::Draw, [] { drawFrame(); });
}

int lastItemCount() {
    return gLastItems;
}

void drawFrame() {
    Engine& e = Engine::get();
    SDL_Renderer* sdl = e.renderer;
    // Kept from frame to frame, so that a frame allocates none of its lists.
    static Collected all;
    static std::vector<Item> list;
    static std::vector<SortedPass> passes;
    all.items.clear();
    all.cameras.clear();
    all.seq = 0;
    auto& sm = e.scenes();
    for (auto& sc : sm.scenes())
        for (size_t i = 0; i < sc->rootCount(); ++i)
            collect(sc->root(i), all);
    if (Scene* p = sm.persistentScene())
        for (size_t i = 0; i < p->rootCount(); ++i)
            collect(p->root(i), all);
    std::stable_sort(all.cameras.begin(), all.cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    gLastItems = 0;
    Painter painter(sdl);
    const Screen& s = e.screen();
    passes.resize(all.cameras.size() + 1);
    size_t pass = 0;
    // The first camera's opaque fill covers the whole target; only without one is the frame cleared to black
    // here (on the software renderer a full clear costs as much as a hundred bricks).
    if (sdl && (all.cameras.empty() || !all.cameras.front()->clearBackground)) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
    }
    // A popup's dim is held until what covers it is drawn (see bake::holdFills).
    if (sdl) bake::holdFills(sdl, true);
    for (Camera* cam : all.cameras) {
        list.clear();
        for (auto& it : all.items) {
            if (it.space == Renderer::Space::World && !it.overCanvases) {
                int layerBit = it.objectLayer;
                if (layerBit >= 0 && layerBit < 32 && !(cam->cullingMask & (1 << layerBit))) continue;
                list.push_back(it);
            } else if (it.space == Renderer::Space::CameraCanvas && it.r->canvasCamera() == cam) {
                list.push_back(it);
            }
        }
        passes[pass++].sort(list);
        if (sdl && cam->clearBackground) {
            Color c = cam->backgroundColor;
            // Opaque: a plain fill, whatever blend mode the last drawing left on.
            if (!bake::opaqueFill(sdl, nullptr, c)) {
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(sdl, c.r8(), c.g8(), c.b8(), 255);
                SDL_RenderFillRect(sdl, nullptr);
            }
        }
        DrawContext ctx{&painter, cam, cam->worldToScreenMatrix(), cam->pixelsPerUnit()};
        drawItems(list, [&ctx](const Item&) -> DrawContext& { return ctx; });
        gLastItems += static_cast<int>(list.size());
    }
    list.clear();
    // The main camera is looked for (a walk over every object) only when a world item flies over the canvases.
    const bool over = std::any_of(all.items.begin(), all.items.end(), [](const Item& it) {
        return it.overCanvases && it.space == Renderer::Space::World;
    });
    Camera* main = over ? Camera::main() : nullptr;
    for (auto& it : all.items) {
        Renderer::Space sp = it.space;
        if (sp == Renderer::Space::ScreenCanvas || (sp == Renderer::Space::CameraCanvas && !it.r->canvasCamera()) ||
            (sp == Renderer::Space::World && it.overCanvases && main))
            list.push_back(it);
    }
    passes[pass].sort(list);
    DrawContext ctx{&painter, nullptr, Affine2{s.scale, 0, 0, -s.scale, 0, static_cast<float>(s.pixelHeight)},
                    s.scale};
    DrawContext worldCtx = main ? DrawContext{&painter, main, main->worldToScreenMatrix(), main->pixelsPerUnit()} : ctx;
    drawItems(list, [&](const Item& it) -> DrawContext& { return it.space == Renderer::Space::World ? worldCtx : ctx; });
    gLastItems += static_cast<int>(list.size());
    if (sdl) {
        bake::holdFills(sdl, false);
        SDL_RenderSetClipRect(sdl, nullptr);
    }
}

}  // namespace engine::render

namespace engine {

int Renderer::sortingLayerIndex() const {
    const size_t layers = SortingLayers::names().size();
    if (layersKnown_ != layers || layerName_ != sortingLayer) {
        layerIndex_ = SortingLayers::index(sortingLayer);
        layerName_ = sortingLayer;
        layersKnown_ = layers;
    }
    return layerIndex_;
}

}  // namespace engine
