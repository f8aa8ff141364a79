/*
 * Describes the ball table and how it is encoded. visit hands each member to a codec visitor with
 * a position and a name, and the collection wraps the rows in one array that may be absent, as may
 * a single row.
 */
#pragma once
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"
#include "data/tables/table_enums.hpp"

// One ball skin of the ball shop.
struct BallData {
    int32_t DataIndex = 0;
    codec::Text ID;
    int32_t Price = 0;
    float Size = 0;
    int32_t SizeInt = 0;
    BallReflectType TheBallReflectType = BallReflectType::Normal;
    float ReflectValue = 0;
    codec::Text SpritePath;
    codec::Text ParticlePath;

    // In array form a member is found by its position, so new members need new numbers and old
    // ones keep theirs.
    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ID", s.ID);
        v(2, "Price", s.Price);
        v(3, "Size", s.Size);
        v(4, "SizeInt", s.SizeInt);
        v(5, "TheBallReflectType", s.TheBallReflectType);
        v(6, "ReflectValue", s.ReflectValue);
        v(7, "SpritePath", s.SpritePath);
        v(8, "ParticlePath", s.ParticlePath);
    }
};

struct BallDataCollection {
    std::optional<std::vector<std::optional<BallData>>> DataArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
    }
};
