#pragma once
#include <cstdint>
#include <string_view>

#include "data/tables/item_data.hpp"

// Gold and the four game items as play reads and spends them; every change marks the player
// state for saving. Without a player state everything reads 0 and nothing changes.
namespace StageInventory {
int64_t Gold();
// False, changing nothing, when the gold is short.
bool SpendGold(int64_t amount);
int64_t ItemQuantity(std::string_view id);
void AddItem(std::string_view id, int64_t delta);
// The item-table row of an item button (InventoryArray order); none when the table lacks it.
const ItemData* ItemRow(int index);
}  // namespace StageInventory
