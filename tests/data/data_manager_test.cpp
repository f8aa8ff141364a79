/*
 * Creates a DataManager over small tables encoded in memory and checks the lookups it builds, the
 * answers it gives and how it reports missing or broken tables. Fixture maps asset names to
 * encoded bytes, install makes that map the manager's table source, and make then creates the
 * manager, which reads the tables at once. The table source, log sink and stage variant count
 * outlive a single test, so TearDown puts them back. The last test removes the small tables and
 * loads the baked ones instead.
 */
#include "data/data_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/codec/serializer.hpp"
#include "data/tables/table_assets.hpp"
#include "foundation/async_loader.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace {

template <class T>
std::vector<uint8_t> enc(const T& v) {
    return codec::encodePlain(v);
}

// DataArray is an optional list of optional rows, so each row is wrapped as well as the list.
template <class Row>
std::optional<std::vector<std::optional<Row>>> rows(std::vector<Row> in) {
    std::vector<std::optional<Row>> out(in.begin(), in.end());
    return out;
}

StageData stage(const char* id, int index) {
    StageData s;
    s.ID = std::string(id);
    s.DataIndex = index;
    return s;
}

// Small hand-written tables, one per asset name; tests change them before creating the manager.
struct Fixture {
    std::map<std::string, std::vector<uint8_t>> assets;

    Fixture() {
        BlockDataCollection blocks;
        BlockData plain;
        plain.ID = std::string("BLK001");
        plain.ResourcePath = std::string("brick/plain");
        plain.PreviewPath = std::string("preview/plain");
        // The copy keeps plain's preview path, so two blocks share one PreviewDict key.
        BlockData big = plain;
        big.ID = std::string("BLK002");
        big.ResourcePath = std::string("brick/big_2x1");
        blocks.DataArray = rows<BlockData>({plain, big});
        assets[kBlockTableAsset] = enc(blocks);

        BlockColorDataCollection colors;
        std::vector<BlockColorData> c;
        // Ten colours over two groups make five columns per group, so BKC7 lands in group 1,
        // column 2: 1 x 5 + 2 = 7.
        for (int i = 0; i < 10; ++i) {
            BlockColorData row;
            row.ID = "BKC" + std::to_string(i);
            row.PathKey = "colour/" + std::to_string(i);
            c.push_back(row);
        }
        colors.DataArray = rows(c);
        colors.GroupIDs = std::vector<codec::Text>{std::string("G0"), std::string("G1")};
        assets[kBlockColorTableAsset] = enc(colors);

        BallDataCollection balls;
        BallData ball;
        ball.ID = std::string("BAL001");
        ball.SpritePath = std::string("ball/basic");
        ball.ParticlePath = std::string("ball_trail/basic");
        balls.DataArray = rows<BallData>({ball});
        assets[kBallTableAsset] = enc(balls);

        GameSettingDataCollection settings;
        settings.DataSingle.emplace().MainReward_StarRequireCount = 30;
        assets[kGameSettingTableAsset] = enc(settings);

        StageDataCollection a, b;
        a.DataArray = rows<StageData>({stage("stage0001", 0), stage("stage0002", 1)});
        b.DataArray = rows<StageData>({stage("stageB0001", 0)});
        assets[stageTableAsset(0)] = enc(a);
        assets[stageTableAsset(1)] = enc(b);

        InfinityStageDataCollection inf;
        InfinityStageData early, late;
        early.ID = std::string("INF001");
        // Turns count from 1 here. The two ranges overlap at 8 to 10, so one query can return both
        // rows.
        early.TurnMin = 1;
        early.TurnMax = 10;
        late.ID = std::string("INF002");
        late.TurnMin = 8;
        late.TurnMax = 20;
        inf.DataArray = rows<InfinityStageData>({early, late});
        assets[kInfinityStageTableAsset] = enc(inf);

        MarketDataCollection market;
        MarketData gold, pack;
        gold.ID = std::string("SHOP01");
        gold.CustomData = std::string(R"({"Gold":100})");
        pack.ID = std::string("SHOP05");
        pack.RewardType = ShopType::Pack;
        pack.CustomData = std::string(R"({"Gold":500,"ITM001":2})");
        // Copied from pack, so it keeps the Pack reward type and differs only in its ID and in
        // text that does not parse as JSON.
        MarketData sub = pack;
        sub.ID = std::string("SHOP09");
        sub.CustomData = std::string("not json");
        market.DataArray = rows<MarketData>({gold, pack, sub});
        // The kind arrays are encoded as rows of their own, not as references into DataArray, so a
        // map parsed for one copy does not show up in the other.
        market.GoldTypeArray = rows<MarketData>({gold});
        market.PackageTypeArray = rows<MarketData>({pack});
        market.SubscriptionTypeArray = rows<MarketData>({sub});
        assets[kMarketTableAsset] = enc(market);

        ItemDataCollection items;
        ItemData item;
        item.ID = std::string("ITM001");
        item.SpritePath = std::string("item/all_half");
        items.DataArray = rows<ItemData>({item});
        items.InventoryArray = rows<ItemData>({item});
        assets[kItemTableAsset] = enc(items);

        LocalizationDataCollection texts;
        texts.LocalizationDataDict.emplace();
        assets[kLocalizationTableAsset] = enc(texts);

        DailyRewardDataCollection daily;
        DailyRewardData day;
        day.ID = std::string("DAY1");
        day.CustomData = std::string(R"({"Gold":50})");
        daily.DataArray = rows<DailyRewardData>({day});
        assets[kDailyRewardTableAsset] = enc(daily);
    }

    void install() {
        // The source holds this fixture by pointer and searches assets on each call, so the
        // fixture must outlive the source. An unknown name gives nullopt, which is how a missing
        // asset looks to the manager.
        DataManager::SetTableSource([this](const std::string& name) -> std::optional<std::vector<uint8_t>> {
            auto it = assets.find(name);
            if (it == assets.end()) return std::nullopt;
            return it->second;
        });
    }
};

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            // Info lines are dropped, so that a test for a warning cannot be satisfied by ordinary
            // progress output.
            if (level != engine::LogLevel::Info) logged.emplace_back(line);
        });
        // The fixture has stage tables for variants 0 and 1 alone.
        DataManager::SetStageVariantCountForTests(2);
    }
    // The engine goes first, while the sink can still take whatever its teardown logs. The sink
    // and the table source both point into this object, so they must be gone before it is
    // destroyed.
    void TearDown() override {
        engine::Engine::reset();
        engine::setLogSink(nullptr);
        DataManager::SetTableSource(nullptr);
        DataManager::SetStageVariantCountForTests(kStageTableVariantCount);
    }
    // The source must be in place before Create, which loads tables before it returns; a change to
    // fixture.assets after this call comes too late for those.
    DataManager* make() {
        fixture.install();
        return DataManager::Create();  // the manager on its own, as the game makes it
    }
    bool loggedContaining(const std::string& part) const {
        for (const auto& l : logged)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    Fixture fixture;
    std::vector<std::string> logged;
};

TEST_F(DataManagerTest, BuildsEveryLookupAtCreation) {
    auto* dm = make();
    EXPECT_TRUE(DataManager::IsAsyncLoadCompleted());
    EXPECT_TRUE(dm->TablesLoaded());
    EXPECT_EQ(DataManager::Instance(), dm);
    EXPECT_EQ(dm->gameObject()->name(), "DataManager");

    ASSERT_EQ(dm->RawBlockDataCollection.DataDict.count("BLK002"), 1u);
    EXPECT_EQ(*dm->RawBlockDataCollection.DataDict.at("BLK002")->ResourcePath, "brick/big_2x1");
    EXPECT_EQ(dm->RawDataBlockCollection.ViewDict.at("brick/plain"), "brick/plain");
    EXPECT_EQ(dm->RawDataBlockCollection.PreviewDict.size(), 1u);  // one key per path
    EXPECT_EQ(dm->RawDataBallCollection.ViewDict.at("ball/basic"), "ball/basic");
    EXPECT_EQ(dm->RawDataBallCollection.ParticleDict.at("ball_trail/basic"), "ball_trail/basic");
    EXPECT_EQ(dm->RawDataItemCollection.ViewDict.count("item/all_half"), 1u);
    EXPECT_EQ(dm->RawGameSettingDataCollection.DataSingle->MainReward_StarRequireCount, 30);
    EXPECT_EQ(dm->RawStageDataCollection.DataArray->size(), 2u);
    EXPECT_EQ(dm->RawStageDataCollection.DataDict.at("stage0002")->DataIndex, 1);
    EXPECT_EQ(dm->RawDailyRewardDataCollection.DataDict.at("DAY1")->CustomDataHashtable->at("Gold"), 50);
    // The fixture's art does not exist: names are kept, and the gap is reported, not fatal.
    EXPECT_TRUE(loggedContaining("not found yet"));
}

TEST_F(DataManagerTest, ColourSpritesFillTheGridRowMajor) {
    auto* dm = make();
    const auto& grid = dm->RawBlockColorDataCollection.SpritesByResPathIdxColorIdx;
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[1][2], "colour/7");
    EXPECT_EQ(grid[0][0], "colour/0");
}

TEST_F(DataManagerTest, SpriteBandsByHealth) {
    struct Case {
        int cur, max, column;
    };
    // Column 0 is the fullest band and 4 the emptiest: of a maximum of 10, health 9 gives 0, 7
    // gives 1, 5 gives 2 and 1 gives 4. A maximum of 0 gives column 0, and so does health above
    // the maximum, such as 12 of 10.
    const Case cases[] = {{10, 10, 0}, {3, 0, 0},  {0, 0, 0},  {0, 10, 4}, {1, 10, 4},
                          {9, 10, 0},  {5, 10, 2}, {7, 10, 1}, {12, 10, 0}};
    auto* dm = make();
    engine::GameObject* go = engine::GameObject::create("brick");
    auto* renderer = go->addComponent<engine::SpriteRenderer>();
    for (const auto& c : cases) {
        EXPECT_EQ(DataManager::SpriteColumnForHP(c.cur, c.max), c.column) << c.cur << "/" << c.max;
        dm->AssignSpriteWithHP(*renderer, 1, c.cur, c.max);
        // Group 1 starts at colour 5, so column 4 shows colour/9.
        EXPECT_EQ(renderer->sprite, "colour/" + std::to_string(5 + c.column));
    }
    // The marker shows that an unknown group leaves the sprite untouched instead of clearing it.
    renderer->sprite = "kept";
    dm->AssignSpriteWithHP(*renderer, 9, 1, 2);  // no such group
    EXPECT_EQ(renderer->sprite, "kept");
}

TEST_F(DataManagerTest, InfinityRowsAnswerTheirZeroBasedTurns) {
    auto* dm = make();
    const auto& t = dm->RawInfinityStageDataCollection;
    auto ids = [&](int turn) {
        std::vector<std::string> out;
        for (auto* row : t.RowsAtTurn(turn))
            out.push_back(*row->ID);
        return out;
    };
    // Query turn 9 is turn 10 in the table, inside both 1 to 10 and 8 to 20. Query turn 10 is
    // table turn 11, past the first row, and query turn 20 is 21, past both.
    EXPECT_EQ(ids(0), std::vector<std::string>{"INF001"});
    EXPECT_EQ(ids(9), (std::vector<std::string>{"INF001", "INF002"}));
    EXPECT_EQ(ids(10), std::vector<std::string>{"INF002"});
    EXPECT_TRUE(ids(20).empty());
}

TEST_F(DataManagerTest, OnlyKindArrayPackagesCarryTheirContents) {
    auto* dm = make();
    const auto& m = dm->RawMarketDataCollection;
    EXPECT_FALSE((*m.GoldTypeArray)[0]->CustomDataHashtable);
    // SHOP01 and SHOP05 both hold valid JSON, yet their rows in DataDict carry no map. A caller
    // that needs a package's contents has to go through PackageTypeArray.
    EXPECT_FALSE(m.DataDict.at("SHOP01")->CustomDataHashtable);
    EXPECT_FALSE(m.DataDict.at("SHOP05")->CustomDataHashtable);
    ASSERT_TRUE((*m.PackageTypeArray)[0]->CustomDataHashtable);
    EXPECT_EQ((*m.PackageTypeArray)[0]->CustomDataHashtable->at("ITM001"), 2);
    EXPECT_FALSE((*m.SubscriptionTypeArray)[0]->CustomDataHashtable);  // not JSON: no map
}

// A player without an index gets variant 0 silently, while an index out of range, 7 or -1, falls
// back to 0 with a warning. The last case has 1 in its low 32 bits, so it picks variant 1.
TEST_F(DataManagerTest, StageVariantFollowsThePlayer) {
    struct Case {
        std::optional<int64_t> index;
        int variant;
        const char* firstStage;
        bool warns;
    };
    const Case cases[] = {
        {std::nullopt, 0, "stage0001", false},
        {1, 1, "stageB0001", false},
        {7, 0, "stage0001", true},
        {-1, 0, "stage0001", true},
        {int64_t{1} << 32 | 1, 1, "stageB0001", false},  // read as a 32-bit number
    };
    auto* dm = make();
    for (const auto& c : cases) {
        // Starting from variant 0 keeps an earlier case's variant 1 from passing for this one's
        // result. The log is cleared after the switch, so that only the call under test can add
        // the warning.
        dm->OnChangeABTestingStageInfo(0);
        logged.clear();
        dm->ApplyStageVariantFromPlayer(c.index);
        EXPECT_EQ(dm->CurrentStageVariant(), c.variant);
        EXPECT_EQ(*(*dm->RawStageDataCollection.DataArray)[0]->ID, c.firstStage);
        // The lookup has to follow the array, or it would still hold the previous variant's IDs.
        EXPECT_EQ(dm->RawStageDataCollection.DataDict.count(c.firstStage), 1u);
        EXPECT_EQ(loggedContaining("playing variant 0"), c.warns);
    }
}

// A text table whose second key is spelt as the first: a dictionary key that occurs twice.
std::vector<uint8_t> repeatedTextKey() {
    // A dictionary in memory cannot hold a key twice, so the table is encoded with two different
    // keys and one is then overwritten in the bytes. Both keys have eight characters, which keeps
    // the encoded lengths valid.
    LocalizationDataCollection texts;
    auto text = [](const char* key, const char* en) {
        LocalizationData d;
        d.Key = std::string(key);
        d.Text.emplace()[SystemLanguage::English] = std::string(en);
        return std::optional<LocalizationData>(d);
    };
    texts.LocalizationDataDict.emplace();
    (*texts.LocalizationDataDict)["COMMON_1"] = text("COMMON_1", "first");
    (*texts.LocalizationDataDict)["COMMON_2"] = text("COMMON_1", "second");
    std::vector<uint8_t> bytes = enc(texts);
    const std::string from = "COMMON_2", to = "COMMON_1";
    // Both entries carry COMMON_1 in their Key field, so the only COMMON_2 in the bytes is the
    // dictionary key.
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    std::copy(to.begin(), to.end(), at);
    return bytes;
}

TEST_F(DataManagerTest, BrokenTablesAreLoggedAndTheRestLoads) {
    struct Case {
        const char* asset;
        std::vector<uint8_t> bytes;  // empty: the asset is missing
        const char* message;
    };
    BlockDataCollection dup;
    BlockData row;
    row.ID = std::string("BLK001");
    dup.DataArray = rows<BlockData>({row, row});
    const Case cases[] = {
        {kBallTableAsset, {}, "is missing"},
        {kItemTableAsset, {0xc1}, "does not decode"},
        {kBlockTableAsset, enc(dup), "repeats ID BLK001"},
        {kLocalizationTableAsset, repeatedTextKey(), "repeats key COMMON_1"},
    };
    for (const auto& c : cases) {
        // A new engine drops the previous case's manager, so that Create builds one from this
        // case's tables.
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        logged.clear();
        Fixture f;
        if (c.bytes.empty())
            f.assets.erase(c.asset);
        else
            f.assets[c.asset] = c.bytes;
        f.install();
        auto* dm = DataManager::Create();
        EXPECT_FALSE(dm->TablesLoaded()) << c.asset;
        EXPECT_TRUE(loggedContaining(c.message)) << c.asset;
        EXPECT_EQ(dm->RawStageDataCollection.DataArray->size(), 2u);  // other tables still there
        // The source points into f, which is destroyed at the end of this pass.
        DataManager::SetTableSource(nullptr);
    }
    // The repeated text key keeps its first value, as a repeated row ID keeps its first row.
    const auto& dict = *DataManager::Instance()->RawLocalizationDataCollection.LocalizationDataDict;
    // The instance read here was made by the last case, so the repeated text key must stay at the
    // end of the list.
    ASSERT_EQ(dict.size(), 1u);
    EXPECT_EQ(*dict.at("COMMON_1")->Text->at(SystemLanguage::English), "first");
}

TEST_F(DataManagerTest, FontsForEveryLanguage) {
    auto* dm = make();
    // A reference to the manager's own dictionary, so names filled in by the loader show up here
    // once frames have run.
    const auto& d = dm->LanguageFontMaterialsDict;
    EXPECT_EQ(d.size(), 14u);
    // The loads are asynchronous: texts wait for the loader, which empties over the next frames.
    EXPECT_GT(PendingAsyncLoads(), 0);
    EXPECT_TRUE(d.at(9).FontAsset.empty());
    for (int i = 0; i < 3; ++i)
        engine::Engine::get().runFrame();
    EXPECT_EQ(PendingAsyncLoads(), 0);
    for (const auto& [language, m] : d)
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(m.Materials[i].empty()) << language << " slot " << i;
    EXPECT_EQ(d.at(34).FontAsset, d.at(9).FontAsset);
    EXPECT_EQ(d.at(39).FontAsset, d.at(9).FontAsset);
    EXPECT_EQ(d.at(10).FontAsset, "Fonts & Materials/Titillium-Bold");
    EXPECT_EQ(d.at(22).Materials[0], "Fonts & Materials/NotoSansCJKjp-Medium Shadow");
    // Slot 0 has no number in its name while slot 7 ends in 8, so the number in the name is one
    // more than the slot.
    EXPECT_EQ(d.at(22).Materials[7], "Fonts & Materials/NotoSansCJKjp-Medium Shadow8");
    for (const auto& [language, m] : d) {
        EXPECT_TRUE(m.Materials[8].empty());
        EXPECT_TRUE(m.Materials[9].empty());
    }
    // Fourteen languages share seven fonts, and each font maps back to a single language number
    // even when several use it.
    EXPECT_EQ(dm->TMFontLanguagesDict.size(), 7u);
    EXPECT_EQ(dm->TMFontLanguagesDict.at("Fonts & Materials/GodoB"), 23);
    EXPECT_EQ(dm->TMFontLanguagesDict.at("Fonts & Materials/NotoSans-Medium"), 9);
}

TEST_F(DataManagerTest, ASecondManagerObjectChangesNothing) {
    auto* dm = make();
    // The second component neither replaces the instance nor loads tables, so its DataArray stays
    // unset.
    auto* other = engine::GameObject::create("Other")->addComponent<DataManager>();
    EXPECT_EQ(DataManager::Instance(), dm);
    EXPECT_FALSE(other->RawBlockDataCollection.DataArray);
}

TEST_F(DataManagerTest, TheBakedTablesLoad) {
    // Undoes the test setup so that Create reads the baked tables; make() would install the small
    // ones again.
    DataManager::SetTableSource(nullptr);
    DataManager::SetStageVariantCountForTests(kStageTableVariantCount);
    auto* dm = DataManager::Create();
    EXPECT_TRUE(dm->TablesLoaded());
    EXPECT_EQ(dm->RawBallDataCollection.DataDict.count("BAL001"), 1u);
    ASSERT_TRUE(dm->RawItemDataCollection.InventoryArray);
    EXPECT_FALSE(dm->RawItemDataCollection.InventoryArray->empty());
    EXPECT_FALSE(dm->RawBlockColorDataCollection.SpritesByResPathIdxColorIdx.empty());
    EXPECT_FALSE(dm->RawInfinityStageDataCollection.RowsAtTurn(0).empty());
    EXPECT_TRUE(dm->OnChangeABTestingStageInfo(1));
    // Variants run from 0 to the count minus 1. The count itself is refused, and the variant
    // chosen just before stays in force.
    EXPECT_FALSE(dm->OnChangeABTestingStageInfo(kStageTableVariantCount));
    EXPECT_EQ(dm->CurrentStageVariant(), 1);
}

}  // namespace
