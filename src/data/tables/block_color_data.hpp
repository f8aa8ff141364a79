/*
 * Holds the table of brick colour sprites, with rows and colour groups side by side in one
 * collection. Both lists are optional, and so is each row, so a reader checks for absence before
 * use.
 */
#pragma once
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"

// One colour sprite of a brick colour group.
struct BlockColorData {
    int32_t DataIndex = 0;
    int32_t ResPathDataIndex = 0;
    int32_t ColorDataIndex = 0;
    codec::Text ID;
    codec::Text PathKey;
    codec::Text SpritePath;

    static constexpr codec::Form kForm = codec::Form::Array;
    // Self is deduced from the argument, so one member list serves a const record being written
    // and a mutable one being read.
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ResPathDataIndex", s.ResPathDataIndex);
        v(2, "ColorDataIndex", s.ColorDataIndex);
        v(3, "ID", s.ID);
        v(4, "PathKey", s.PathKey);
        v(5, "SpritePath", s.SpritePath);
    }
};

struct BlockColorDataCollection {
    std::optional<std::vector<std::optional<BlockColorData>>> DataArray;
    // One entry per colour group: the rows of the colour grid.
    std::optional<std::vector<codec::Text>> GroupIDs;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
        v(1, "GroupIDs", s.GroupIDs);
    }
};
