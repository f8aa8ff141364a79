#pragma once
// The data records the board reads. The map and snapshot records and the constants currently both
// declare GameModeType; the records' copy is renamed here so the board can use both headers.
#include "data/constant.hpp"
#include "data/game_enums.hpp"
#include "data/tables/ball_data.hpp"
#include "data/tables/block_data.hpp"
#include "data/tables/stage_data.hpp"
#define GameModeType GameModeType_RecordsCopy
#include "data/packed_records.hpp"
#undef GameModeType
