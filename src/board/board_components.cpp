/*
 * Registers the brick, ball and effect components under their string names, then calls
 * RegisterBoardPlayComponents, so one call covers both sets.
 */
#include "board/board_components.hpp"

#include "board/board_effect.hpp"
#include "board/board_play_components.hpp"
#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "engine/core/fields.hpp"

void RegisterBoardComponents() {
    engine::ComponentTypes::add<ObjectBrick>("ObjectBrick");
    engine::ComponentTypes::add<ObjectBall>("ObjectBall");
    engine::ComponentTypes::add<BoardEffect>("BoardEffect");
    RegisterBoardPlayComponents();
}
