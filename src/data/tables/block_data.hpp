/*
 * Lists the brick kinds that maps are built from, as rows that the codec reads and writes by
 * position. A row carries its texts and paths beside integer type codes, which stay plain numbers
 * here and are not checked against an enumeration.
 */
#pragma once
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"

// One brick kind; map cells name it by ID.
struct BlockData {
    int32_t DataIndex = 0;
    codec::Text ID;
    codec::Text NameLoc;
    bool IsEnable = false;
    codec::Text ResourcePath;
    codec::Text PreviewPath;
    bool IsColorize = false;
    // As an example, 21 stands for a brick 2 cells wide and 1 high: 21 / 10 = 2 and 21 % 10 = 1.
    int32_t BigTypeInt = 0;  // width * 10 + height in cells
    int32_t ItemTypeInt = 0;
    int32_t ActionTypeInt = 0;
    int32_t ColorGroupKeyIndex = 0;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ID", s.ID);
        v(2, "NameLoc", s.NameLoc);
        v(3, "IsEnable", s.IsEnable);
        v(4, "ResourcePath", s.ResourcePath);
        v(5, "PreviewPath", s.PreviewPath);
        v(6, "IsColorize", s.IsColorize);
        v(7, "BigTypeInt", s.BigTypeInt);
        v(8, "ItemTypeInt", s.ItemTypeInt);
        v(9, "ActionTypeInt", s.ActionTypeInt);
        v(10, "ColorGroupKeyIndex", s.ColorGroupKeyIndex);
    }
};

struct BlockDataCollection {
    std::optional<std::vector<std::optional<BlockData>>> DataArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
    }
};
