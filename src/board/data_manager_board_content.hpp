#pragma once
#include <string>

#include "board/board_scene.hpp"

// Board data from the data manager: the brick table, the brick templates by resource path (built by
// the content library), the colour sprites by health and the ball sprites and trails.
class DataManagerBoardContent : public BoardContent {
public:
    const BlockData* FindBlock(const std::string& id) const override;
    engine::GameObject* InstantiateBrick(const BlockData& data, engine::GameObject* parent) override;
    std::string ColorSprite(int group, int cur, int max) const override;
    std::string BallSprite(const std::string& spritePath) const override;
    std::string BallTrail(const std::string& particlePath) const override;
};
