/*
 * Carries the game's tuning values as one record. Unlike a table of rows, the collection holds a
 * single optional GameSettingData at position 0, so a reader checks DataSingle for absence and
 * then reads the three values directly, without looking up an index.
 */
#pragma once
#include <optional>

#include "data/codec/record_codec.hpp"

struct GameSettingData {
    float GameShooting_AngleMin = 0;
    int32_t MainReward_StarRequireCount = 0;
    int32_t MainReward_StarRewardGoldQuantity = 0;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "GameShooting_AngleMin", s.GameShooting_AngleMin);
        v(1, "MainReward_StarRequireCount", s.MainReward_StarRequireCount);
        v(2, "MainReward_StarRewardGoldQuantity", s.MainReward_StarRewardGoldQuantity);
    }
};

struct GameSettingDataCollection {
    std::optional<GameSettingData> DataSingle;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataSingle", s.DataSingle);
    }
};
