// The boot of a returning player: from a fresh engine to the main scene made active, with the title's
// deliberate 2.0 s wait taken out (the clock jumps over it in one frame). No drawing target.
#include <benchmark/benchmark.h>

#include "bench_support.hpp"

namespace {

// One boot; false when the main scene did not come up.
bool bootOnce() {
    auto c = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = c.get();
    engine::Engine::reset(std::move(c));
    return bench::bootGame(
        clock,
        [clock] {
            clock->advance(1.0 / 70.0);
            engine::Engine::get().runFrame();
        },
        true);
}

void BM_BootToMainScene(benchmark::State& state) {
    bench::ScratchPlayer player;
    if (!bootOnce()) state.SkipWithError("the main scene did not come up");  // also makes the player
    for (auto _ : state)
        if (!bootOnce()) state.SkipWithError("the main scene did not come up");
}
BENCHMARK(BM_BootToMainScene)->Unit(benchmark::kMillisecond);

}  // namespace
