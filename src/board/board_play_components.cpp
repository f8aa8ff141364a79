/*
 * Registers the two lightning effects and the aim controller by name; RegisterBoardComponents
 * calls this, so its callers need no second call.
 */
#include "board/board_play_components.hpp"

#include "board/ball_drag_controller.hpp"
#include "board/effects/lightning_line_effect.hpp"
#include "board/effects/lightning_poly_effect.hpp"
#include "engine/core/fields.hpp"

void RegisterBoardPlayComponents() {
    engine::ComponentTypes::add<LightningLineEffect>("LightningLineEffect");
    engine::ComponentTypes::add<LightningPolyEffect>("LightningPolyEffect");
    engine::ComponentTypes::add<BallDragController>("BallDragController");
}
