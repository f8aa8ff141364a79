// One frame of the board (the world's tick, every ball and brick) with N balls in flight over a full
// board of 11 x 13 bricks. The bottom is a wall here, so the balls stay in flight.
#include <benchmark/benchmark.h>

#include "../tests/board/board_fixture.hpp"

namespace {

void BM_BoardTick(benchmark::State& state) {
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
    for (int i = 0; i < 30; ++i)
        b.frame();
    for (auto _ : state)
        b.frame();
    state.counters["balls"] = static_cast<double>(b.world.AllBalls.size());
}

using boardtest::Board;

}  // namespace

BENCHMARK(BM_BoardTick)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
