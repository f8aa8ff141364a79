#pragma once
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"

// One sound effect by id; the game plays sounds by id, so nothing loads this table.
struct SoundData {
    int32_t DataIndex = 0;
    codec::Text ID;
    codec::Text AudioPath;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ID", s.ID);
        v(2, "AudioPath", s.AudioPath);
    }
};

struct SoundDataCollection {
    std::optional<std::vector<std::optional<SoundData>>> DataArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
    }
};
