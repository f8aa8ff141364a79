// One frame of the board (the world's tick, every ball and brick) with N balls in flight over a full
// board of 11 x 13 bricks. The bottom is a wall here, so the balls stay in flight.
//
// A volley speeds the game up after 8 and 12 seconds, and a faster frame cuts a ball's move into more
// steps. Each frame measured here plays at one speed, whatever number of frames the library runs:
// BM_BoardTick at the game's normal speed, BM_BoardTickTopSpeed at the last speed-up.
#include <benchmark/benchmark.h>

#include "../tests/board/board_fixture.hpp"

namespace {

void TickBoard(benchmark::State& state, bool topSpeed) {
    boardtest::Board b(false);
    b.wall(-4.02f, 0, 1, 20, 10);
    b.wall(4.02f, 0, 1, 20, 10);
    b.wall(0, 5.6f, 10, 1, 10);
    b.wall(0, -4.62f, 10, 1, 10);
    std::vector<boardtest::Board::Cell> cells;
    for (int x = 0; x < 11; ++x)
        for (int y = 2; y < 13; ++y)
            cells.push_back({"PLN", x, y, 1000000});
    // Rows 2 and up hold bricks; the balls bounce between them and the bottom.
    if (!b.start(cells)) {
        state.SkipWithError("board did not get ready");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    b.gm.BallCount = n;
    b.shoot({0.3f, 1});
    b.world.TheBTBallShootingParam.BallShootingCount = n;  // launched below, all at once
    for (int i = 0; i < n; ++i) {
        auto* obj = b.pool->take({-3.0f + 6.0f * i / n, -3.5f, 0}, 0, b.scene.BallsParent.get());
        auto* ball = obj->getComponent<ObjectBall>();
        b.world.AllBalls.emplace_back(ball);
        ball->SetWorld(&b.world);
        ball->Init(Constant::DefaultBallSpeed, b.gm.SelectedBallData);
        ball->Shooting(engine::Vec2{0.2f + 0.6f * i / n, 1}.normalized());
    }
    // The volley's clock of real time decides the speed-ups: held before the first, or past the last.
    float& shootingTime = b.world.TheBTBallShootingParam.ShootingRealElapsed;
    const float heldTime = topSpeed ? Constant::GameSpeedUpTimes[1] : 0.0f;
    for (int i = 0; i < 30; ++i) {
        shootingTime = heldTime;
        b.frame();
    }
    for (auto _ : state) {
        shootingTime = heldTime;
        b.frame();
    }
    state.counters["balls"] = static_cast<double>(b.world.AllBalls.size());
    state.counters["time_scale"] = engine::Time::timeScale();
}

void BM_BoardTick(benchmark::State& state) {
    TickBoard(state, false);
}
void BM_BoardTickTopSpeed(benchmark::State& state) {
    TickBoard(state, true);
}

}  // namespace

BENCHMARK(BM_BoardTick)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardTickTopSpeed)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
