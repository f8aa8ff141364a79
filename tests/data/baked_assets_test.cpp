// The assets the build baked: every table decodes, and the IDs, texts and maps the game relies on are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"
#include "data/tables/ball_data.hpp"
#include "data/tables/block_data.hpp"
#include "data/tables/daily_reward_data.hpp"
#include "data/tables/infinity_stage_data.hpp"
#include "data/tables/item_data.hpp"
#include "data/tables/localization_data.hpp"
#include "data/tables/market_data.hpp"
#include "data/tables/stage_data.hpp"
#include "data/tables/table_assets.hpp"

namespace {

// A file that is absent gives an empty vector and no error. The stage test relies on this to
// notice that a map has no B version.
std::vector<uint8_t> readAsset(const std::string& name) {
    std::ifstream f(assetPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Decodes a table with duplicate dictionary keys treated as errors. A failure is recorded but does
// not stop the test: the caller gets an empty T, so it should check an optional member before
// dereferencing it.
template <class T>
T decodeAsset(const std::string& name) {
    codec::ReaderLimits strict;
    strict.rejectDuplicateKeys = true;
    auto d = codec::decodePlain<T>(readAsset(name), strict);
    EXPECT_TRUE(d.ok()) << name << ": " << d.error;
    EXPECT_TRUE(d.value) << name;
    return d.value.value_or(T{});
}

// An absent list gives an empty set, and a row without an ID counts as the empty string. Repeated
// IDs merge, so the set cannot reveal duplicates. The rows themselves must be present.
template <class Row>
std::set<std::string> idsOf(const std::optional<std::vector<std::optional<Row>>>& rows) {
    std::set<std::string> ids;
    if (rows)
        for (const auto& r : *rows)
            ids.insert(r->ID.value_or(""));
    return ids;
}

TEST(BakedAssets, TablesHoldTheNamedRows) {
    auto bricks = decodeAsset<BlockDataCollection>(kBlockTableAsset);
    ASSERT_TRUE(bricks.DataArray);
    EXPECT_EQ(*(*bricks.DataArray)[0]->ID, "BLK001");
    auto brickIDs = idsOf(bricks.DataArray);
    for (const char* id :
         {"BLK001", "BLK029", "BLK030", "BLK032", "BLK033", "BLK044", "BLK045", "BLK048", "BLK049"})
        EXPECT_TRUE(brickIDs.contains(id)) << id;
    std::set<int> actions, items, sizes;
    for (const auto& b : *bricks.DataArray) {
        actions.insert(b->ActionTypeInt);
        items.insert(b->ItemTypeInt);
        sizes.insert(b->BigTypeInt);
    }
    // Each action number from 0 to 13 must be used by at least one brick; the sets gathered above
    // ignore how often.
    for (int a = 0; a <= 13; ++a)
        EXPECT_TRUE(actions.contains(a)) << "action " << a;
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 102, 103, 104, 105})
        EXPECT_TRUE(items.contains(i)) << "item " << i;
    EXPECT_GT(sizes.size(), 3u);

    EXPECT_TRUE(idsOf(decodeAsset<BallDataCollection>(kBallTableAsset).DataArray).contains("BAL001"));
    auto itemTable = decodeAsset<ItemDataCollection>(kItemTableAsset);
    for (const char* id : {"ITM001", "ITM002", "ITM003", "ITM004", "ITM005", "ITM007"})
        EXPECT_TRUE(idsOf(itemTable.DataArray).contains(id)) << id;
    ASSERT_EQ(itemTable.InventoryArray->size(), 4u);
    // The order counts here, not just the presence: ITM004 has to be the fourth inventory entry.
    EXPECT_EQ(*(*itemTable.InventoryArray)[3]->ID, "ITM004");

    auto market = decodeAsset<MarketDataCollection>(kMarketTableAsset);
    for (const char* id : {"SHOP09", "SHOP10", "SHOP11", "SHOP12", "SHOP13"})
        EXPECT_TRUE(idsOf(market.DataArray).contains(id)) << id;
    for (const auto& row : *market.DataArray) {
        if (row->RewardType != ShopType::Pack) continue;
        // A pack row points into PackageTypeArray by position. Comparing the two IDs catches an
        // index that has shifted to a neighbouring row.
        const auto& pack = (*market.PackageTypeArray)[size_t(row->PackageDataIndex)];
        EXPECT_EQ(pack->ID, row->ID);
        // parse throws on malformed text, which also fails the test.
        EXPECT_TRUE(nlohmann::json::parse(*pack->CustomData).is_object());
    }

    auto daily = decodeAsset<DailyRewardDataCollection>(kDailyRewardTableAsset);
    EXPECT_EQ(daily.DataArray->size(), 7u);
}

TEST(BakedAssets, TextsInAllLanguages) {
    auto texts = decodeAsset<LocalizationDataCollection>(kLocalizationTableAsset);
    ASSERT_TRUE(texts.LocalizationDataDict);
    const auto& title = texts.LocalizationDataDict->at("GAME_TITLE");
    EXPECT_EQ(*title->Text->at(SystemLanguage::English), "Brick Volley");
    for (const auto& [key, entry] : *texts.LocalizationDataDict) {
        // Each key needs a text entry for all 14 languages, and the entry repeats its own
        // dictionary key.
        EXPECT_EQ(entry->Text->size(), 14u) << key;
        EXPECT_EQ(*entry->Key, key);
    }
    for (const char* key : {"PUSH_01", "PUSH_02", "PUSH_03", "COMMON_41", "SETTING_13", "RELEASE_03"})
        EXPECT_TRUE(texts.LocalizationDataDict->contains(key)) << key;
}

TEST(BakedAssets, StagesAndMapsOfBothVariants) {
    const char* folders[] = {"MapData/", "MapData_B/"};
    // v also indexes folders, so a further variant needs its folder added there.
    for (int v = 0; v < kStageTableVariantCount; ++v) {
        auto stages = decodeAsset<StageDataCollection>(stageTableAsset(v));
        ASSERT_GE(stages.DataArray->size(), 200u);
        int lastBricks = 0, lateBricks = 0;
        for (size_t i = 0; i < stages.DataArray->size(); ++i) {
            const StageData& s = *(*stages.DataArray)[i];
            // DataIndex must equal the row's position in the array.
            EXPECT_EQ(s.DataIndex, int(i));
            auto bytes = readAsset(folders[v] + *s.MapFilePath);
            if (bytes.empty()) bytes = readAsset("MapData/" + *s.MapFilePath);  // B falls back to A
            auto map = codec::decodeLz4<StageMapData>(bytes);
            ASSERT_TRUE(map.ok() && map.value) << *s.MapFilePath << ": " << map.error;
            const auto& grid = *map.value->TheBlockDatas;
            EXPECT_EQ(grid.Length1, 11);
            int health = 0;
            for (int x = 0; x < grid.Length1; ++x) {
                for (int y = 0; y < grid.Length2; ++y) {
                    const auto& c = grid.at(x, y);
                    if (!c) continue;
                    EXPECT_EQ(c->HorzIndex, x);
                    EXPECT_EQ(c->VertIndex, y);
                    // Cells are numbered row by row across the 11 columns: x = 3, y = 2 gives 2 *
                    // 11 + 3 = 25.
                    EXPECT_EQ(c->DataObjectIndex, y * 11 + x);
                    health += c->HealthPoint;
                }
            }
            // lastBricks sums the health of the first ten stages and lateBricks that of the final
            // ten. The minimum of 200 stages checked above keeps the two groups apart.
            if (i < 10) lastBricks += health;
            if (i >= stages.DataArray->size() - 10) lateBricks += health;
        }
        // The final ten must hold more than five times the health of the first ten: 400 at the
        // start calls for at least 2001 at the end.
        EXPECT_GT(lateBricks, 5 * lastBricks) << "difficulty rises";
    }
}

TEST(BakedAssets, InfinityRowsCoverTurnsContiguously) {
    auto inf = decodeAsset<InfinityStageDataCollection>(kInfinityStageTableAsset);
    // next is the turn the following row must start with. A row ending at turn 12 sets it to 13,
    // so a gap or an overlap between rows fails.
    int next = 1;
    for (const auto& r : *inf.DataArray) {
        EXPECT_EQ(r->TurnMin, next);
        auto map = codec::decodeLz4<StageMapData>(readAsset("InfinityMapData/" + *r->MapFilePath));
        ASSERT_TRUE(map.ok() && map.value);
        // A row for turns 13 to 20 needs a map at least 8 long, and a row for a single turn still
        // needs 2.
        EXPECT_GE(map.value->TheBlockDatas->Length2, std::max(2, r->TurnMax - r->TurnMin + 1));
        next = r->TurnMax + 1;
    }
    // next is one past the last covered turn, so the table must reach turn 1000 or beyond.
    EXPECT_GT(next, 1000);
}

}  // namespace
