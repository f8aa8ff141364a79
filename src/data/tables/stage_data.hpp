/*
 * Describes the normal stages, one row for each, with the map file, the ball count and two star
 * scores. The table exists in two variants, which stageTableAsset tells apart by file name.
 */
#pragma once
#include <optional>
#include <vector>

#include "data/codec/record_codec.hpp"

// One normal stage; DataIndex is the stage index of the whole game.
struct StageData {
    int32_t DataIndex = 0;
    codec::Text ID;
    // Shares its name with the codec type, so the types in this struct need their codec:: prefix
    // to stay clear of the member.
    codec::Text Text;
    codec::Text IconPath;
    int32_t BallCount = 0;
    codec::Text MapFilePath;
    int32_t Star2Score = 0;
    int32_t Star3Score = 0;
    bool NeedCollectCoinBlock = false;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataIndex", s.DataIndex);
        v(1, "ID", s.ID);
        v(2, "Text", s.Text);
        v(3, "IconPath", s.IconPath);
        v(4, "BallCount", s.BallCount);
        v(5, "MapFilePath", s.MapFilePath);
        v(6, "Star2Score", s.Star2Score);
        v(7, "Star3Score", s.Star3Score);
        v(8, "NeedCollectCoinBlock", s.NeedCollectCoinBlock);
    }
};

struct StageDataCollection {
    std::optional<std::vector<std::optional<StageData>>> DataArray;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataArray", s.DataArray);
    }
};
