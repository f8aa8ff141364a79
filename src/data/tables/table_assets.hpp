/*
 * Gives each table collection the relative path its bytes are stored under. The stage table has no
 * constant of its own, because it comes in numbered variants whose name stageTableAsset builds.
 */
#pragma once
// Names of the baked table assets under the asset folder, one collection each.
#include <string>

inline constexpr const char* kBlockTableAsset = "tables/BlockDataCollection.bytes";
inline constexpr const char* kBlockColorTableAsset = "tables/BlockColorDataCollection.bytes";
inline constexpr const char* kBallTableAsset = "tables/BallDataCollection.bytes";
inline constexpr const char* kInfinityStageTableAsset = "tables/InfinityStageDataCollection.bytes";
inline constexpr const char* kGameSettingTableAsset = "tables/GameSettingDataCollection.bytes";
inline constexpr const char* kMarketTableAsset = "tables/MarketDataCollection.bytes";
inline constexpr const char* kItemTableAsset = "tables/ItemDataCollection.bytes";
inline constexpr const char* kLocalizationTableAsset = "tables/LocalizationDataCollection.bytes";
inline constexpr const char* kDailyRewardTableAsset = "tables/DailyRewardDataCollection.bytes";
inline constexpr const char* kSoundTableAsset = "tables/SoundDataCollection.bytes";
inline constexpr int kStageTableVariantCount = 2;

// Stage-table variant 0 (A) or 1 (B).
inline std::string stageTableAsset(int variant) {
    // For variant 1 this gives tables/StageDataCollection_1.bytes. The number is not checked, so
    // callers keep it from 0 to kStageTableVariantCount - 1.
    return "tables/StageDataCollection_" + std::to_string(variant) + ".bytes";
}
