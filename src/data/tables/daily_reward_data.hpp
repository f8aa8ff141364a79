#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"

// One day of the daily reward; the row's position is the day from 0.
struct DailyRewardData {
    int32_t DataIndex = 0;
    codec::Text ID;
    codec::Text Name;
    codec::Text CustomData;  // JSON reward bundle

    std::optional<nlohmann::json> CustomDataHashtable;  // set by the table's owner; never encoded

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ID", s.ID);
        v(2, "Name", s.Name);
        v(3, "CustomData", s.CustomData);
    }
};

struct DailyRewardDataCollection {
    std::optional<std::vector<std::optional<DailyRewardData>>> DataArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
    }
};
