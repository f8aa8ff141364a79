/*
 * Turns one value into bytes at an offset of a buffer and back, with the same two calls for each
 * type. Serialize goes through a Writer and writeValue, Deserialize through a Reader and
 * readValue, so the layout of a type is decided by the overloads chosen for it and not here.
 * Nothing is kept between calls. The aliases at the end only give names to instantiations; a
 * further type needs matching writeValue and readValue overloads before its alias can be used.
 */
#pragma once
// One formatter per record and enumeration type, resolved at compile time.
#include <optional>
#include <span>
#include <vector>

#include "data/codec/record_codec.hpp"
#include "data/packed_records.hpp"
#include "data/tables/ball_data.hpp"
#include "data/tables/block_color_data.hpp"
#include "data/tables/block_data.hpp"
#include "data/tables/daily_reward_data.hpp"
#include "data/tables/game_setting_data.hpp"
#include "data/tables/infinity_stage_data.hpp"
#include "data/tables/item_data.hpp"
#include "data/tables/localization_data.hpp"
#include "data/tables/market_data.hpp"
#include "data/tables/sound_data.hpp"
#include "data/tables/stage_data.hpp"

namespace codec {

// Values can be stored back to back by adding each returned size to the offset. If the first value
// at offset 0 takes 5 bytes, the next one is written and read at offset 5.
template <class T>
struct Formatter {
    // Writes the value (nil when missing) at `offset`, the end of `bytes`; answers the bytes written.
    static size_t Serialize(std::vector<uint8_t>& bytes, size_t offset, const std::optional<T>& value) {
        // The value is encoded into its own buffer first, so an exception from writeValue leaves
        // `bytes` as it was.
        Writer w;
        writeValue(w, value);
        // Cuts off whatever lies past the offset, or pads with zeros up to it. With 10 bytes, an
        // offset of 4 and a 3-byte value, the result is 7 bytes long.
        bytes.resize(offset);
        bytes.insert(bytes.end(), w.bytes().begin(), w.bytes().end());
        // This is the size of the new value alone, without the offset.
        return w.bytes().size();
    }
    // Reads one value at `offset`; `readSize` is the bytes it took. Throws DecodeError on malformed input.
    static std::optional<T> Deserialize(std::span<const uint8_t> bytes, size_t offset, size_t& readSize,
                                        ReaderLimits limits = {}) {
        // subspan requires an offset within the input, so this check has to come first. An offset
        // equal to the size passes and gives an empty Reader, whose first read of a byte throws.
        if (offset > bytes.size()) throw DecodeError("offset beyond the input");
        // The Reader counts from 0 at the offset, so byte positions in its errors are relative to
        // the offset and not to the whole buffer.
        Reader r(bytes.subspan(offset), limits);
        std::optional<T> value;
        readValue(r, value);
        // Set only after a successful read; when readValue throws, the caller's readSize keeps its
        // old value. Bytes after the value are not looked at.
        readSize = r.pos();
        return value;
    }
};

}  // namespace codec

using PackedUnifiedInventoryItemFormatter = codec::Formatter<PackedUnifiedInventoryItem>;
using PackedUserUnifiedInventoryFormatter = codec::Formatter<PackedUserUnifiedInventory>;
using PackedUserPersonalDataFormatter = codec::Formatter<PackedUserPersonalData>;
using PackedUserStageInfoFormatter = codec::Formatter<PackedUserStageInfo>;
using PackedServiceDataFormatter = codec::Formatter<PackedServiceData>;
using PackedUserDataFormatter = codec::Formatter<PackedUserData>;
using PackedWebAPIRequestQueueItemFormatter = codec::Formatter<PackedWebAPIRequestQueueItem>;
using PackedWebAPIRequestQueueFormatter = codec::Formatter<PackedWebAPIRequestQueue>;
using PackedMarketProductResultQueueFormatter = codec::Formatter<PackedMarketProductResultQueue>;
using PackedLocalOnlyDataFormatter = codec::Formatter<PackedLocalOnlyData>;
using PaymentDataFormatter = codec::Formatter<PaymentData>;
using GIFTITEMFormatter = codec::Formatter<GIFTITEM>;
using StageMapBlockDataFormatter = codec::Formatter<StageMapBlockData>;
using StageMapDataFormatter = codec::Formatter<StageMapData>;
using PackedGameBlockTurnDataFormatter = codec::Formatter<PackedGameBlockTurnData>;
using PackedGameTurnDataFormatter = codec::Formatter<PackedGameTurnData>;
using SoundDataFormatter = codec::Formatter<SoundData>;
using SoundDataCollectionFormatter = codec::Formatter<SoundDataCollection>;
using MarketDataFormatter = codec::Formatter<MarketData>;
using MarketDataCollectionFormatter = codec::Formatter<MarketDataCollection>;
using DailyRewardDataFormatter = codec::Formatter<DailyRewardData>;
using DailyRewardDataCollectionFormatter = codec::Formatter<DailyRewardDataCollection>;
using StageDataFormatter = codec::Formatter<StageData>;
using StageDataCollectionFormatter = codec::Formatter<StageDataCollection>;
using LocalizationDataFormatter = codec::Formatter<LocalizationData>;
using LocalizationDataCollectionFormatter = codec::Formatter<LocalizationDataCollection>;
using BlockColorDataFormatter = codec::Formatter<BlockColorData>;
using BlockColorDataCollectionFormatter = codec::Formatter<BlockColorDataCollection>;
using InfinityStageDataFormatter = codec::Formatter<InfinityStageData>;
using InfinityStageDataCollectionFormatter = codec::Formatter<InfinityStageDataCollection>;
using BlockDataFormatter = codec::Formatter<BlockData>;
using BlockDataCollectionFormatter = codec::Formatter<BlockDataCollection>;
using ItemDataFormatter = codec::Formatter<ItemData>;
using ItemDataCollectionFormatter = codec::Formatter<ItemDataCollection>;
using GameSettingDataFormatter = codec::Formatter<GameSettingData>;
using GameSettingDataCollectionFormatter = codec::Formatter<GameSettingDataCollection>;
using BallDataFormatter = codec::Formatter<BallData>;
using BallDataCollectionFormatter = codec::Formatter<BallDataCollection>;
using ShopTypeFormatter = codec::Formatter<ShopType>;
using UnifiedInventoryItemTypeFormatter = codec::Formatter<UnifiedInventoryItemType>;
using GameModeTypeFormatter = codec::Formatter<GameModeType>;
using SystemLanguageFormatter = codec::Formatter<SystemLanguage>;
using ItemTypeFormatter = codec::Formatter<ItemType>;
using BallReflectTypeFormatter = codec::Formatter<BallReflectType>;
