/*
 * Thin reads and writes over the UserData singleton and the item table. Reads go through entry or
 * goldEntry, which return a pointer into the player's own lists, so the callers here use it at
 * once and do not keep it; changes are handed to UserData. A missing singleton, list entry or
 * table row ends as 0, false, null or no change.
 */
#include "stage/stage_inventory.hpp"

#include "data/data_manager.hpp"
#include "data/user_data.hpp"

namespace StageInventory {
namespace {
UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}
const PackedUnifiedInventoryItem* entry(UnifiedInventoryItemType type, std::string_view id) {
    UserData* u = player();
    if (!u) return nullptr;
    for (const auto& item : u->InventoryList(type))
        if (item && item->ID && *item->ID == id) return &*item;
    return nullptr;
}
const PackedUnifiedInventoryItem* goldEntry() {
    UserData* u = player();
    if (!u) return nullptr;
    // Gold is taken to be the first Currency entry; its ID is not looked at.
    const auto& list = u->InventoryList(UnifiedInventoryItemType::Currency);
    return !list.empty() && list[0] ? &*list[0] : nullptr;
}
}  // namespace

int64_t Gold() {
    auto* g = goldEntry();
    return g ? g->Quantity : 0;
}

bool SpendGold(int64_t amount) {
    UserData* u = player();
    return u && u->SpendGold(amount);
}

int64_t ItemQuantity(std::string_view id) {
    auto* e = entry(UnifiedInventoryItemType::GameItem, id);
    return e ? e->Quantity : 0;
}

void AddItem(std::string_view id, int64_t delta) {
    if (UserData* u = player()) u->AddGameItem(id, delta);
}

const ItemData* ItemRow(int index) {
    if (DataManager::IsInstanceNull()) return nullptr;
    auto& arr = DataManager::Instance()->RawItemDataCollection.InventoryArray;
    // The array, the range and the row are tested in this order because each test relies on the
    // one before; a negative index gives null too.
    if (!arr || index < 0 || index >= static_cast<int>(arr->size()) || !(*arr)[index]) return nullptr;
    return &*(*arr)[index];
}
}  // namespace StageInventory
