#pragma once
// A board outside the game's scene, as the developer board programs and the board tests build it.
#include <functional>
#include <memory>

#include "board/board_scene.hpp"
#include "board/game_manager_port.hpp"
#include "engine/core/pool.hpp"

class ObjectBall;

// The controller's directors with nothing to direct: no result screen, camera, coin or mana flights.
class QuietGameManagerPort : public GameManagerPort {
public:
    void OnGameOver(bool) override {}
    void DoCameraShake(float, float) override {}
    void DoItemIronBlockDirector(bool) override {}
    void OnBeginGetCollectCoin(int) override {}
    void OnEndGetCollectCoin(int) override {}
    void OnBeginGetMana(int) override {}
    void OnEndGetMana(int) override {}
};

// The ball pool under a new "Balls" object (`prewarm` balls made now, each passed to `dress` for what
// it shows) and a new "Bricks" parent, both set in `scene`.
std::unique_ptr<engine::ObjectPool> MakeBallPoolAndBricks(BoardScene& scene,
                                                          std::function<void(ObjectBall&)> dress = {},
                                                          int prewarm = 0);
