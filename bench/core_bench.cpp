/*
 * Times one engine frame with no components and with 2,000 that each turn their own transform, so
 * the gap between the two is the cost of updating them.
 */
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"

using namespace engine;

namespace {
struct Spinner : Component {
    float angle = 0;
    void update() override {
        angle += 90.0f * Time::deltaTime();
        transform().setLocalRotation(angle);
    }
};

void frames(benchmark::State& state) {
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move, because the engine then owns the clock.
    ManualClock* c = clock.get();
    Engine::reset(std::move(clock));
    for (int i = 0; i < state.range(0); ++i)
        GameObject::create("o")->addComponent<Spinner>();
    for (auto _ : state) {
        c->advance(1.0 / 70.0);
        Engine::get().runFrame();
    }
    Engine::reset();
}
}  // namespace

BENCHMARK(frames)->Arg(0)->Arg(2000)->Name("EngineFrame/components");
