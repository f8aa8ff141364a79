/*
 * Describes the fragments that infinity maps are put together from, each tied to a range of turns.
 * The encoded part is the five members named in visit. The map itself and the two line index lists
 * are left out of visit, so decoding a row leaves them empty and they have to be filled
 * afterwards.
 */
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "data/codec/record_codec.hpp"
#include "data/packed_records.hpp"

// One infinity map fragment and the turns (from 1) it serves.
struct InfinityStageData {
    int32_t DataIndex = 0;
    codec::Text ID;
    int32_t TurnMin = 0;
    int32_t TurnMax = 0;
    codec::Text MapFilePath;

    // Filled at run time, never encoded.
    std::optional<StageMapData> MapData;
    std::vector<std::pair<int32_t, int32_t>> MapLineBeginIndexList;
    std::vector<int32_t> MapLineIndexList;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ID", s.ID);
        v(2, "TurnMin", s.TurnMin);
        v(3, "TurnMax", s.TurnMax);
        v(4, "MapFilePath", s.MapFilePath);
    }
};

struct InfinityStageDataCollection {
    std::optional<std::vector<std::optional<InfinityStageData>>> DataArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
    }
};
