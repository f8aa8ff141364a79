#pragma once
#include <cstdint>

// Enumerations shared by the records, the board and the screens.

// The play mode; keys the per-mode score map.
enum class GameModeType : int32_t { Normal = 0, Infinity = 1 };
// How an item is held and bought.
enum class ItemType : int32_t { Inventory = 0, OneTime = 1, AD = 2 };
// A ball's bounce rule.
enum class BallReflectType : int32_t { Normal = 0, Random = 1 };
// The reward and cost kind of a market product.
enum class ShopType : int32_t { Gold = 0, Cash = 1, Ad = 2, Pack = 3, NOAD = 4, Sub = 5 };
