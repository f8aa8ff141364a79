#pragma once
// The developer board programs' shared set-up: a board laid out as the game screen lays it out, with a
// controller and display that only keep the aim's points, outside the game's scenes.
#include <memory>
#include <optional>
#include <string>

#include "board/ball_drag_controller.hpp"
#include "foundation/board_effect_pools.hpp"
#include "board/board_setup.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/world.hpp"
#include "engine/core/pool.hpp"

struct DevBoardController : QuietGameManagerPort, GameHudPort, BoardPlayState {
    KLWorld* world = nullptr;
    BoardPlayState& PlayState() override { return *this; }
    void PlaySFX(int id) override;
    engine::GameObject* host = nullptr;
    BallDragController* aim = nullptr;  // made ready again when the balls are back
    bool fired = false;
    void SendMessage(const IMessage& m) override;
    void OnBallReturn(ObjectBall* b) override;
    void DoScoreDirector(int, engine::Vec3) override {}
    void UpdateScore(int) override {}
    void DoGameSpeedAutoUp(bool) override {}
    void OnReturnBallFirstTouch() override {}
    void OnReturnBallCommon() override {}
    void PopBallCount() override {}
    engine::GameObject* RoutineHost() override { return host; }
};

struct DevBoard {
    DevBoardController controller;
    BoardScene scene;
    DataManagerBoardContent content;
    KLWorld world;
    std::unique_ptr<engine::ObjectPool> balls;
    BoardEffectPools effects;
};

// Registers the engine's and the board's components and installs physics and drawing.
void RegisterDevBoard();
// Camera, panel, walls, the object that runs the program ("Board", returned: it hosts the controller's
// routines), 40 balls, the bricks' parent and the launch marker.
engine::GameObject* BuildDevBoard(DevBoard& d);
// The board's effects, then the world connected and made.
void ConnectDevBoard(DevBoard& d);
// A baked stage map ("stage0012"); none, logged, when it cannot be read.
std::optional<StageMapData> ReadDevStageMap(const std::string& stageID);
