/*
 * Counts renderer changes, seen as a new pointer or as an expired token. An empty Draw hook owns
 * the token, so it dies with the engine's hooks, which catches a new renderer at an old address.
 */
#include "engine/render/renderer_generation.hpp"

#include <memory>

#include "engine/core/engine.hpp"

namespace engine::render {

namespace {
struct Seen {
    std::weak_ptr<int> engine;  // expires with the engine that holds it in a hook
    SDL_Renderer* renderer = nullptr;
    uint64_t generation = 0;
};
}  // namespace

uint64_t rendererGeneration() {
    static Seen seen;
    static uint64_t counter = 0;
    Engine& e = Engine::get();
    if (seen.engine.expired()) {
        auto token = std::make_shared<int>(0);
        e.addHook(Phase::Draw, [token] {});
        seen.engine = token;
        seen.renderer = e.renderer;
        // Counting starts at 1, leaving 0 free to mean "never uploaded".
        seen.generation = ++counter;
    } else if (seen.renderer != e.renderer) {
        seen.renderer = e.renderer;
        seen.generation = ++counter;
    }
    return seen.generation;
}

}  // namespace engine::render
