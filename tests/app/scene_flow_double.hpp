/*
 * Turns the upward calls of the scene flow into slots that a test fills with its own functions, to
 * record a call or ignore it. Installation follows the object's lifetime, so two doubles shouldn't
 * overlap: the first to go would uninstall the other.
 */
#pragma once
#include <functional>

#include "app/scene_state_manager.hpp"
#include "foundation/upward.hpp"

// Stands in for the layers above the scene flow; installed while it lives. An empty slot does nothing.
struct SceneFlowDouble : SceneFlowServices {
    std::function<void(int)> startStage;
    std::function<void()> startInfinity;
    std::function<void(const UserRewardInfo&)> reward;
    std::function<void()> pause;

    SceneFlowDouble() { Upward<SceneFlowServices>::Install(this); }
    ~SceneFlowDouble() override { Upward<SceneFlowServices>::Install(nullptr); }
    // A copy's destructor would install null while the original still lives.
    SceneFlowDouble(const SceneFlowDouble&) = delete;
    SceneFlowDouble& operator=(const SceneFlowDouble&) = delete;

    void StartStage(int stageIndex) override {
        if (startStage) startStage(stageIndex);
    }
    void StartGameModeInfinity() override {
        if (startInfinity) startInfinity();
    }
    void DirectorUserRewardInfo(const UserRewardInfo& info) override {
        if (reward) reward(info);
    }
    void OnClickPauseBtn() override {
        if (pause) pause();
    }
};
