#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics_2d.hpp"

namespace {

using engine::Vec2;

constexpr int kColumns = 11;
constexpr float kCell = 0.64f;
constexpr float kLeft = -3.52f, kRight = 3.52f, kBottom = -5.0f, kTop = 6.0f;
constexpr uint32_t kBallMask = (1u << 9) | (1u << 10) | (1u << 11) | (1u << 14);

void edge(Vec2 a, Vec2 b, int layer) {
    auto* o = engine::GameObject::create("wall");
    o->setLayer(layer);
    o->addComponent<engine::EdgeCollider2D>()->points = {a, b};
}

// A board of 150 bricks scattered over 16 rows of 11 cells, closed by four walls.
void buildBoard() {
    engine::Engine::reset(std::make_unique<engine::ManualClock>());
    std::mt19937 rng(7);
    std::vector<int> cells(kColumns * 16);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<int>(i);
    std::shuffle(cells.begin(), cells.end(), rng);
    for (int i = 0; i < 150; ++i) {
        const int c = cells[i] % kColumns, r = cells[i] / kColumns;
        auto* o = engine::GameObject::create("brick");
        o->setLayer(9);
        o->transform().setPosition({kLeft + kCell * (c + 0.5f), kBottom + 1.0f + kCell * (r + 0.5f), 0});
        o->addComponent<engine::BoxCollider2D>()->size = {kCell - 0.04f, kCell - 0.04f};
    }
    edge({kLeft, kBottom}, {kLeft, kTop}, 10);
    edge({kRight, kBottom}, {kRight, kTop}, 10);
    edge({kLeft, kTop}, {kRight, kTop}, 10);
    edge({kLeft, kBottom}, {kRight, kBottom}, 11);
    engine::Physics2D::get().syncTransforms();
}

struct Cast {
    Vec2 origin, direction;
};

// Balls of a volley: anywhere on the board below the top wall, flying in any direction.
std::vector<Cast> volley(int n) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(kLeft + 0.1f, kRight - 0.1f), y(kBottom + 0.1f, kTop - 0.1f),
        a(0, 360);
    std::vector<Cast> out;
    for (int i = 0; i < n; ++i)
        out.push_back({{x(rng), y(rng)}, Vec2{0, 1}.rotated(a(rng))});
    return out;
}

// One iteration is 1,000 ball look-aheads of radius 0.09 on the balls' mask, 9,999 units ahead. `few`
// is the hits collected: 2 as the ball does (ObjectBall::kFewHits; it casts again for 16 only when both
// are surfaces it is leaving), 16 for every hit on the way (the ball's old way). "cast" is the time of one.
void volley(benchmark::State& state, size_t few) {
    buildBoard();
    const auto casts = volley(1000);
    std::array<engine::RaycastHit2D, 16> all{};
    const std::span<engine::RaycastHit2D> hits = std::span(all).first(few);
    auto& world = engine::Physics2D::get();
    int64_t total = 0;
    for (auto _ : state) {
        for (const Cast& c : casts)
            total += world.circleCast(c.origin, 0.09f, c.direction, 9999, kBallMask, hits);
        benchmark::DoNotOptimize(all);
    }
    benchmark::DoNotOptimize(total);
    state.counters["hits"] =
        static_cast<double>(total) / static_cast<double>(state.iterations() * casts.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(casts.size()));
    state.counters["cast"] = benchmark::Counter(static_cast<double>(state.iterations() * casts.size()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_VolleyOf1000Casts(benchmark::State& state) {
    volley(state, 2);
}
BENCHMARK(BM_VolleyOf1000Casts)->Unit(benchmark::kMicrosecond);
void BM_VolleyOf1000FullLengthCasts(benchmark::State& state) {
    volley(state, 16);
}
BENCHMARK(BM_VolleyOf1000FullLengthCasts)->Unit(benchmark::kMicrosecond);

// The aim: walls only, from the launch line; only the nearest hit is used.
void BM_AimCast(benchmark::State& state) {
    buildBoard();
    std::array<engine::RaycastHit2D, 1> hits{};
    auto& world = engine::Physics2D::get();
    float angle = -80;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            world.circleCast({0, kBottom + 0.5f}, 0.09f, Vec2{0, 1}.rotated(angle), 9999, 1u << 10, hits));
        angle = angle > 80 ? -80 : angle + 0.7f;
    }
}
BENCHMARK(BM_AimCast);

void BM_SyncBoard(benchmark::State& state) {
    buildBoard();
    auto& world = engine::Physics2D::get();
    for (auto _ : state)
        world.syncTransforms();
}
BENCHMARK(BM_SyncBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
