/*
 * Describes the game's items and sorts them by kind. The collection carries a full list beside
 * three lists by kind, each optional as a whole and row by row. A new player's starting items are
 * made from the IDs in InventoryArray, so a row that is only in DataArray gives no starting item.
 */
#pragma once
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"
#include "data/tables/table_enums.hpp"

// One game item (the four board items, undo, the paid last chance).
struct ItemData {
    int32_t DataIndex = 0;
    int32_t InventoryDataIndex = 0;
    int32_t OneTimeDataIndex = 0;
    int32_t ADDataIndex = 0;
    codec::Text ID;
    codec::Text NameLoc;
    ItemType TheItemType = ItemType::Inventory;
    int32_t Price = 0;
    codec::Text SpritePath;
    codec::Text DescLocKey;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "InventoryDataIndex", s.InventoryDataIndex);
        v(2, "OneTimeDataIndex", s.OneTimeDataIndex);
        v(3, "ADDataIndex", s.ADDataIndex);
        v(4, "ID", s.ID);
        v(5, "NameLoc", s.NameLoc);
        v(6, "TheItemType", s.TheItemType);
        v(7, "Price", s.Price);
        v(8, "SpritePath", s.SpritePath);
        v(9, "DescLocKey", s.DescLocKey);
    }
};

// The kind arrays hold their rows a second time, as objects of their own.
struct ItemDataCollection {
    // Rows are held by value in each list, so a change made to an item here does not reach its
    // twin in a kind list; code that alters a row has to alter both.
    std::optional<std::vector<std::optional<ItemData>>> DataArray;
    std::optional<std::vector<std::optional<ItemData>>> InventoryArray;
    std::optional<std::vector<std::optional<ItemData>>> OneTimeArray;
    std::optional<std::vector<std::optional<ItemData>>> ADArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
        v(1, "InventoryArray", s.InventoryArray);
        v(2, "OneTimeArray", s.OneTimeArray);
        v(3, "ADArray", s.ADArray);
    }
};
