#pragma once
#include <string>

#include "board/board_records.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "foundation/board_scene.hpp"

// The designer data the board reads: brick rows, their templates and the health-coloured sprites.
class BoardContent {
public:
    virtual ~BoardContent() = default;
    // The brick-table row of an ID; none when unknown.
    virtual const BlockData* FindBlock(const std::string& id) const = 0;
    // A new object of the row's template under `parent`; none when it cannot be made.
    virtual engine::GameObject* InstantiateBrick(const BlockData& data, engine::GameObject* parent) = 0;
    // The sprite of colour group `group` for health cur of max.
    virtual std::string ColorSprite(int group, int cur, int max) const = 0;
    // The ball sprite of a ball row's SpritePath.
    virtual std::string BallSprite(const std::string& spritePath) const = 0;
    // The trail template of a ball row's ParticlePath; empty when the ball has none.
    virtual std::string BallTrail(const std::string&) const { return {}; }
};
