#pragma once
// The data records the board reads.
#include "data/constant.hpp"
#include "data/game_enums.hpp"
#include "data/packed_records.hpp"
#include "data/tables/ball_data.hpp"
#include "data/tables/block_data.hpp"
#include "data/tables/stage_data.hpp"
