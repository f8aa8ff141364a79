#pragma once
#include <cstdint>

enum class BallReflectType : int32_t { Normal = 0, Random = 1 };

enum class ItemType : int32_t { Inventory = 0, OneTime = 1, AD = 2 };

enum class ShopType : int32_t { Gold = 0, Cash = 1, Ad = 2, Pack = 3, NOAD = 4, Sub = 5 };
