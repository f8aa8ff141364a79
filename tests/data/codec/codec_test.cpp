/*
 * Pins the exact MessagePack bytes the codec writes, the LZ4 form it wraps around longer data, and
 * how its readers treat short, reordered, duplicated or damaged input. Small helpers build the
 * bytes by hand, so the expected form does not depend on the encoder under test. Table-driven
 * cases cover single encodings and bad inputs, while the other tests decode crafted bytes or send
 * records through both directions. The global operator new is replaced for the whole program,
 * which lets one test measure the largest allocation made while a flag is set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "data/codec/formatters.hpp"
#include "data/codec/serializer.hpp"
#include "data/packed_records.hpp"
#include "data/tables/ball_data.hpp"
#include "data/tables/game_setting_data.hpp"
#include "data/tables/item_data.hpp"
#include "data/tables/localization_data.hpp"
#include "data/tables/market_data.hpp"

// Records the largest single allocation while a test asks for it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Every plain operator new in the program reads this flag, on whatever thread it runs, hence the
// atomics. It starts false, so allocations before main are not recorded.
std::atomic<bool> gTrackAllocations{false};
std::atomic<size_t> gLargestAllocation{0};
}  // namespace

// Replaces the global allocator. malloc(0) may return null, but operator new must not, so a
// request for 0 bytes asks for 1.
void* operator new(size_t n) {
    if (gTrackAllocations && n > gLargestAllocation) gLargestAllocation = n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so it must go back through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
// Compilers may call this sized form instead of the one above, so both have to be replaced
// together.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using Bytes = std::vector<uint8_t>;

// Takes int so that characters and hexadecimal values can stand in one list without casts; values
// are cut to their low 8 bits.
Bytes bytesOf(std::initializer_list<int> b) {
    Bytes out;
    for (int v : b)
        out.push_back(uint8_t(v));
    return out;
}

// a is a copy that grows and is returned, so calls can be nested to build a message from left to
// right.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the one-byte string header, which has room for lengths up to 31. The 28 letters of
// DailyRewardDayResetTimeStamp give 0xBC. A text of 32 would give 0xA0, the header of an empty
// string.
Bytes str(std::string_view s) {
    Bytes out{uint8_t(0xA0 | s.size())};
    for (char c : s)
        out.push_back(uint8_t(c));
    return out;
}

// encode is a function, so the encoding runs inside the test and not while the static table is
// being built.
struct GoldenCase {
    const char* name;
    std::function<Bytes()> encode;
    Bytes expected;
};

class GoldenBytes : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenBytes, EncodesExactly) {
    EXPECT_EQ(GetParam().encode(), GetParam().expected);
}

// v is captured by value because the record passed in is often a temporary that is gone before the
// test runs.
template <class T>
std::function<Bytes()> enc(T v) {
    return [v] { return codec::encodePlain(v); };
}

GameSettingData settings(float a, int32_t b, int32_t c) {
    GameSettingData g;
    g.GameShooting_AngleMin = a;
    g.MainReward_StarRequireCount = b;
    g.MainReward_StarRewardGoldQuantity = c;
    return g;
}

PackedServiceData service(int32_t day, int64_t stamp) {
    PackedServiceData s;
    s.SetDailyRewardDay(day);
    s.SetDailyRewardDayResetTimeStamp(stamp);
    return s;
}

// Integers take the shortest form that holds them: 127 is one byte, 128 becomes 0xCC 0x80 and 256
// becomes 0xCD 0x01 0x00. Below zero, -32 is the single byte 0xE0 and -33 needs 0xD0 0xDF. Floats
// keep four bytes after 0xCA even when they are whole, as 2.0 shows.
const GoldenCase kGolden[] = {
    {"missing_record", enc(std::optional<GameSettingData>{}), bytesOf({0xC0})},
    {"settings_float32_fixint_uint8", enc(settings(1.5f, 30, 200)),
     bytesOf({0x93, 0xCA, 0x3F, 0xC0, 0x00, 0x00, 0x1E, 0xCC, 0xC8})},
    {"integral_float_stays_float32", enc(settings(2.0f, 0, 0)), bytesOf({0x93, 0xCA, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00})},
    {"int_127", enc(settings(0, 127, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0x7F, 0x00})},
    {"int_128", enc(settings(0, 128, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xCC, 0x80, 0x00})},
    {"int_256", enc(settings(0, 256, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xCD, 0x01, 0x00, 0x00})},
    {"int_65536", enc(settings(0, 65536, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xCE, 0, 1, 0, 0, 0x00})},
    {"int_minus_32", enc(settings(0, -32, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xE0, 0x00})},
    {"int_minus_33", enc(settings(0, -33, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xD0, 0xDF, 0x00})},
    {"int_minus_129", enc(settings(0, -129, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xD1, 0xFF, 0x7F, 0x00})},
    {"int_min32", enc(settings(0, INT32_MIN, 0)), bytesOf({0x93, 0xCA, 0, 0, 0, 0, 0xD2, 0x80, 0, 0, 0, 0x00})},
    {"service_data_map", enc(service(2, 0)),
     cat(cat(cat(bytesOf({0x82}), str("DailyRewardDay")), cat(bytesOf({0x02}), str("DailyRewardDayResetTimeStamp"))),
         bytesOf({0x00}))},
    {"int64_above_uint32", enc(service(0, 0x100000000LL)),
     cat(cat(cat(bytesOf({0x82}), str("DailyRewardDay")), cat(bytesOf({0x00}), str("DailyRewardDayResetTimeStamp"))),
         bytesOf({0xCF, 0, 0, 0, 1, 0, 0, 0, 0}))},
    {"localization_gap_is_nil",
     enc([] {
         // Key and Text are the second and third elements; the first position belongs to no member
         // and is written as nil. The language is stored as its number, 10 for English, and not as
         // a name.
         LocalizationData d;
         d.Key = "K";
         d.Text = std::map<SystemLanguage, codec::Text>{{SystemLanguage::English, std::string("t")}};
         return d;
     }()),
     bytesOf({0x93, 0xC0, 0xA1, 'K', 0x81, 0x0A, 0xA1, 't'})},
    {"nil_text_against_empty_text",
     enc([] {
         // An empty text is 0xA0 and empty bytes are 0xC4 0x00, whereas missing ones are both
         // 0xC0, as the next case shows. The reader can therefore tell empty from missing.
         PackedUnifiedInventoryItem i;
         i.ID = std::string();
         i.ExtraData = std::vector<uint8_t>{};
         return i;
     }()),
     bytesOf({0x95, 0x00, 0xA0, 0x00, 0x00, 0xC4, 0x00})},
    {"nil_list_and_bytes", enc(PackedUnifiedInventoryItem{}), bytesOf({0x95, 0x00, 0xC0, 0x00, 0x00, 0xC0})},
    {"empty_list_against_nil", enc(BallDataCollection{std::vector<std::optional<BallData>>{}}), bytesOf({0x91, 0x90})},
    {"new_user_data_has_six_nil_entries", enc(PackedUserData{}), [] {
         // The header announces six entries, and the names must follow in this order. DataVersion
         // carries 3 from the constructor; the other five are nil but still written.
         Bytes b{0x86};
         for (const char* k : {"DataVersion", "ThePackedServiceData", "ThePackedUserPersonalData",
                               "ThePackedUserStageInfo", "ThePackedUserUnifiedInventory", "GameModeIntDict"}) {
             b = cat(b, str(k));
             b.push_back(std::strcmp(k, "DataVersion") == 0 ? 0x03 : 0xC0);
         }
         return b;
     }()},
    {"grid_dimensions_then_cells",
     enc([] {
         // A grid is written as its two lengths followed by a flat cell list. In this 2 x 1 grid
         // cell (0, 0) is empty and gives 0xC0, then cell (1, 0) follows as a six-element array.
         StageMapData m;
         m.TheBlockDatas.emplace(2, 1);
         StageMapBlockData c;
         c.DataID = "B";
         c.HorzIndex = 1;
         c.HealthPoint = 3;
         c.BigAnchor = true;
         m.TheBlockDatas->at(1, 0) = c;
         return m;
     }()),
     bytesOf({0x93, 0xC0, 0x00, 0x93, 0x02, 0x01, 0x92, 0xC0, 0x96, 0xA1, 'B', 0x00, 0x01, 0x00, 0x03, 0xC3})},
};

INSTANTIATE_TEST_SUITE_P(Codec, GoldenBytes, testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

// The one-byte map header holds up to 15 entries. With 18 members the header is 0xDE and a
// two-byte count, high byte first.
TEST(Codec, PaymentDataUsesMap16Header) {
    Bytes b = codec::encodePlain(PaymentData{});
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0], 0xDE);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 18);
}

// A member absent from the input reads as zero or missing, even where the constructor sets
// something else: ClearRank starts at 1 in a new record but decodes as 0. Code that loads old data
// must not count on constructor defaults.
TEST(Codec, AbsentMembersReadAsZeroNotConstructorDefaults) {
    // {"StageIndex": 4, "StageID": "s"}
    Bytes b =
        cat(cat(cat(bytesOf({0x82}), str("StageIndex")), bytesOf({0x04})), cat(str("StageID"), str("s")));
    auto d = codec::decodePlain<PackedUserStageInfo>(b);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.value->StageIndex(), 4);
    EXPECT_EQ(d.value->ClearRank(), 0);
    EXPECT_EQ(d.value->HighScore(), 0);
    EXPECT_EQ(PackedUserStageInfo{}.ClearRank(), 1);

    // 0x80 is an empty map and not nil, so the record itself exists with all its members absent.
    auto p = codec::decodePlain<PackedUserPersonalData>(bytesOf({0x80}));
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p.value->SelectedBallID().has_value());
    EXPECT_EQ(p.value->LastWillPlayStageIndex, 0);
    EXPECT_EQ(p.value->SelectedSkinIndex(), 0);

    auto u = codec::decodePlain<PackedUserData>(bytesOf({0x80}));
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(u.value->DataVersion, 0);
}

TEST(Codec, ShortAndLongArraysForRows) {
    // [3, "BAL009"]: the rest of the ball reads as zero or missing.
    auto shortBall = codec::decodePlain<BallData>(cat(bytesOf({0x92, 0x03}), str("BAL009")));
    // Too few elements is not an error, so rows written before a member was appended stay
    // readable.
    ASSERT_TRUE(shortBall.ok());
    EXPECT_EQ(*shortBall.value->ID, "BAL009");
    EXPECT_EQ(shortBall.value->Price, 0);
    EXPECT_EQ(shortBall.value->Size, 0.0f);
    EXPECT_FALSE(shortBall.value->SpritePath);

    BallData full;
    full.ID = "BAL001";
    full.Size = 24;
    full.SpritePath = "ball/basic";
    Bytes b = codec::encodePlain(full);
    b[0] = 0x9C;  // claim 12 elements and append three surplus values, one of them nested
    // The surplus values are 1, the array ["x", true] and nil. The reader has to step over the
    // nested array as a whole; passing just its header would misplace whatever follows.
    b = cat(b, bytesOf({0x01, 0x92, 0xA1, 'x', 0xC3, 0xC0}));
    auto longBall = codec::decodePlain<BallData>(b);
    ASSERT_TRUE(longBall.ok()) << longBall.error;
    EXPECT_EQ(*longBall.value->SpritePath, "ball/basic");
    EXPECT_EQ(longBall.value->Size, 24.0f);
}

TEST(Codec, MarketRowWithoutCustomDataAndKindArraysAreOwnObjects) {
    MarketData row;
    row.ID = "SHOP10";
    row.CustomData = R"({"gold":100})";
    Bytes b = codec::encodePlain(row);
    // Drop the last element: 15 elements instead of 16.
    ASSERT_EQ(b[0], 0xDC);  // 16 elements need the array 16 header
    // The array 16 header takes three bytes, 0xDC and a two-byte count. They are replaced with the
    // single byte 0x9F, which announces 15 elements.
    Bytes shortRow = cat(bytesOf({0x9F}), Bytes(b.begin() + 3, b.end()));
    // Cuts off CustomData, here 12 characters and a one-byte header, so 13 bytes. This works while
    // CustomData is the last element and its text stays below 32 bytes.
    shortRow.resize(shortRow.size() - 1 - row.CustomData->size());
    auto d = codec::decodePlain<MarketData>(shortRow);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_FALSE(d.value->CustomData);

    // The same row goes into both lists. Changing the decoded copy in one must leave the other at
    // 0, which shows that they share no object.
    MarketDataCollection c;
    c.DataArray = std::vector<std::optional<MarketData>>{row};
    c.PackageTypeArray = std::vector<std::optional<MarketData>>{row};
    auto dc = codec::decodePlain<MarketDataCollection>(codec::encodePlain(c));
    ASSERT_TRUE(dc.ok());
    (*dc.value->PackageTypeArray)[0]->RewardQuantity = 7;
    EXPECT_EQ((*dc.value->DataArray)[0]->RewardQuantity, 0);
}

TEST(Codec, MapFormTakesAnyOrderUnknownNamesAndLaterDuplicates) {
    // The timestamp comes before the day, and between them stands an unknown name whose value is
    // an array. That value must be skipped in full for the next name to be found.
    Bytes reversed = cat(
        cat(cat(bytesOf({0x83}), str("DailyRewardDayResetTimeStamp")), bytesOf({0x05})),
        cat(cat(str("Unknown"), bytesOf({0x92, 0x01, 0x02})), cat(str("DailyRewardDay"), bytesOf({0x02}))));
    auto d = codec::decodePlain<PackedServiceData>(reversed);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.value->DailyRewardDay(), 2);
    EXPECT_EQ(d.value->DailyRewardDayResetTimeStamp(), 5);

    // The name occurs twice with the values 1 and 6, and the later one stays.
    Bytes twice = cat(cat(bytesOf({0x82}), cat(str("DailyRewardDay"), bytesOf({0x01}))),
                      cat(str("DailyRewardDay"), bytesOf({0x06})));
    auto t = codec::decodePlain<PackedServiceData>(twice);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.value->DailyRewardDay(), 6);
}

TEST(Codec, DictionaryDuplicatesLaterWinsInSavedDataErrorInDesignerData) {
    // [nil, {"k": [nil, "k", {10: "a", 10: "b"}]}]
    Bytes b = cat(cat(bytesOf({0x92, 0xC0, 0x81}), str("k")),
                  cat(cat(bytesOf({0x93, 0xC0}), str("k")),
                      cat(cat(bytesOf({0x82, 0x0A}), str("a")), cat(bytesOf({0x0A}), str("b")))));
    // The same bytes are read twice. Default limits let the later text "b" replace "a"; the strict
    // limits below turn the repeated language key into an error.
    auto saved = codec::decodePlain<LocalizationDataCollection>(b);
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(*saved.value->LocalizationDataDict->at("k")->Text->at(SystemLanguage::English), "b");

    codec::ReaderLimits strict;
    strict.rejectDuplicateKeys = true;
    EXPECT_FALSE(codec::decodePlain<LocalizationDataCollection>(b, strict).ok());
}

TEST(Codec, LocalizationCollectionSkipsFirstElement) {
    // The first element is 7 here where the encoder writes nil. It must be skipped whatever its
    // type, without shifting the dictionary from the second position.
    Bytes b = cat(cat(bytesOf({0x92, 0x07, 0x81}), str("k")),
                  cat(cat(bytesOf({0x93, 0xC0}), str("k")), cat(bytesOf({0x81, 0x0A}), str("t"))));
    auto d = codec::decodePlain<LocalizationDataCollection>(b);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(*d.value->LocalizationDataDict->at("k")->Text->at(SystemLanguage::English), "t");
}

TEST(Codec, GridReadsSecondIndexFastest) {
    // [2, 3, [a..f]] of snapshot cells carrying their letter in BlockDataID.
    Bytes b = bytesOf({0x93, 0x02, 0x03, 0x96});
    for (char c : std::string("abcdef"))
        b = cat(b, cat(cat(bytesOf({0x98, 0, 0, 0, 0, 1, 0}), str(std::string(1, c))), bytesOf({0xC0})));
    auto d = codec::decodePlain<TurnBlockGrid>(b);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(*d.value->at(0, 0)->BlockDataID, "a");
    EXPECT_EQ(*d.value->at(0, 2)->BlockDataID, "c");
    EXPECT_EQ(*d.value->at(1, 0)->BlockDataID, "d");
    EXPECT_EQ(*d.value->at(1, 2)->BlockDataID, "f");

    // A 2 x 2 grid with one supplied cell is accepted, and Cells is filled up to the full 4 so
    // that at() stays within range.
    auto fewer = codec::decodePlain<TurnBlockGrid>(bytesOf({0x93, 0x02, 0x02, 0x91, 0xC0}));
    ASSERT_TRUE(fewer.ok());
    EXPECT_EQ(fewer.value->Cells.size(), 4u);
}

// A new snapshot owns an 11 x 13 grid of empty cells. The decoded one has five elements and ends
// before the grid's place, so its grid is missing and must be checked before use.
TEST(Codec, SnapshotDefaultsAndMissingGrid) {
    PackedGameTurnData fresh;
    ASSERT_TRUE(fresh.TheGameBlockTurnDatas);
    EXPECT_EQ(fresh.TheGameBlockTurnDatas->Length1, 11);
    EXPECT_EQ(fresh.TheGameBlockTurnDatas->Length2, 13);
    for (const auto& c : fresh.TheGameBlockTurnDatas->Cells)
        EXPECT_FALSE(c);
    auto d = codec::decodePlain<PackedGameTurnData>(bytesOf({0x95, 1, 0, 0, 0xCA, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_FALSE(d.value->TheGameBlockTurnDatas);
    // A block counts as existing from 1 health point upwards; 0 and -1 both mean it is gone.
    for (int hp : {-1, 0, 1}) {
        PackedGameBlockTurnData cell;
        cell.HealthPoint = hp;
        EXPECT_EQ(cell.IsExistBlock(), hp == 1);
    }
}

struct BadCase {
    const char* name;
    Bytes bytes;
};

class BadInput : public testing::TestWithParam<BadCase> {};

// decodeLz4 accepts the wrapped and the plain form, so one call covers both kinds of damage. A
// failure must leave no value and give a message.
TEST_P(BadInput, FailsWithError) {
    auto d = codec::decodeLz4<PackedUserData>(GetParam().bytes);
    EXPECT_FALSE(d.ok());
    EXPECT_FALSE(d.value);
    EXPECT_FALSE(d.error.empty());
}

// The huge claims announce billions of bytes or entries with nothing behind them. In
// lz4_damaged_block, 0xF0 0x10 promises 15 + 16 = 31 literal bytes, but the block ends there. The
// length 0xFFFFFFFF in lz4_negative_length is -1 as a signed number.
const BadCase kBad[] = {
    {"array_for_map_record", bytesOf({0x90})},
    {"truncated_string_key", bytesOf({0x81, 0xA5, 'D', 'a'})},
    {"non_string_key", bytesOf({0x81, 0x01, 0x02})},
    {"string_for_integer", cat(cat(bytesOf({0x81}), str("DataVersion")), str("3"))},
    {"huge_array_claim", bytesOf({0xDD, 0x80, 0x00, 0x00, 0x00})},
    {"huge_map_claim", bytesOf({0xDF, 0x7F, 0xFF, 0xFF, 0xFF})},
    {"huge_string_claim", bytesOf({0xDB, 0x7F, 0xFF, 0xFF, 0xFF})},
    {"lz4_huge_length", bytesOf({0xC9, 0, 0, 0, 6, 0x63, 0xD2, 0x7F, 0xFF, 0xFF, 0xFF, 0x00})},
    {"lz4_negative_length", bytesOf({0xC9, 0, 0, 0, 6, 0x63, 0xD2, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})},
    {"lz4_damaged_block", bytesOf({0xC9, 0, 0, 0, 7, 0x63, 0xD2, 0, 0, 0, 64, 0xF0, 0x10})},
    {"ext_of_other_type", bytesOf({0xC9, 0, 0, 0, 1, 0x62, 0x00})},
    {"empty_input", Bytes{}},
    {"invalid_byte", bytesOf({0xC1})},
};

INSTANTIATE_TEST_SUITE_P(Codec, BadInput, testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, GridBadShapesFail) {
    // Too many cells is an error, while too few is padded. The last shape supplies none, so
    // padding it would mean about 4.5 * 10^18 cells; the size has to be refused before anything is
    // filled.
    const Bytes bad[] = {
        bytesOf({0x92, 0x01, 0x01}),                                      // two elements, not three
        bytesOf({0x93, 0x01, 0x01, 0x92, 0xC0, 0xC0}),                    // more cells than 1 x 1
        bytesOf({0x93, 0xFF, 0x01, 0x90}),                                // negative size
        bytesOf({0x93, 0xCE, 0x7F, 0, 0, 0, 0xCE, 0x7F, 0, 0, 0, 0x90}),  // billions of empty cells
    };
    for (const auto& b : bad)
        EXPECT_FALSE(codec::decodePlain<TurnBlockGrid>(b).ok());
}

TEST(Codec, DeepNestingFailsWithoutCrash) {
    // One call per level would risk using up the stack at this depth, yet skipping the value must
    // succeed because it is well-formed.
    Bytes deep(100000, 0x91);  // array of array of ...
    deep.push_back(0xC0);
    // Skipped as a surplus element of a record, then read as a nested list.
    EXPECT_TRUE(codec::decodePlain<GameSettingDataCollection>(cat(bytesOf({0x92, 0xC0}), deep)).ok());
    using Nested =
        std::optional<std::vector<std::optional<std::vector<std::optional<std::vector<int32_t>>>>>>;
    // Nested is three lists deep, so the fourth 0x91 stands where an int32 belongs.
    EXPECT_FALSE(codec::decodePlain<Nested>(Bytes(200, 0x91)).ok());
    EXPECT_FALSE(codec::decodePlain<PackedUserData>(Bytes(200, 0x91)).ok());
}

// The fixed overhead is 5 bytes, so n = 63 uses a text of 58. This holds for texts of 32 to 255
// bytes, which take the two-byte string header; the size check reports other cases.
Bytes plainOfSize(size_t n) {
    // A StageMapData whose StageID pads the plain form to exactly n bytes: 0x93, str8 header, text, 0x00,
    // 0xC0.
    StageMapData m;
    m.StageID = std::string(n - 5, 'x');
    Bytes b = codec::encodePlain(m);
    EXPECT_EQ(b.size(), n);
    return b;
}

// Plain data of 63 bytes is left as it is, and from 64 bytes the encoder wraps it in an LZ4
// extension.
TEST(Codec, Lz4FormBoundaryAt64Bytes) {
    StageMapData m63;
    m63.StageID = std::string(63 - 5, 'x');
    Bytes plain63 = plainOfSize(63);
    EXPECT_EQ(codec::encodeLz4(m63), plain63);

    StageMapData m64;
    m64.StageID = std::string(64 - 5, 'x');
    Bytes packed = codec::encodeLz4(m64);
    ASSERT_GT(packed.size(), 11u);
    // The length is stored high byte first. It counts what follows the 6 header bytes: the marker,
    // the length byte 0xC9 announces and the type make up those 6.
    uint32_t extLen = uint32_t(packed[1]) << 24 | packed[2] << 16 | packed[3] << 8 | packed[4];
    EXPECT_EQ(packed[0], 0xC9);
    EXPECT_EQ(extLen, packed.size() - 6);
    EXPECT_EQ(packed[5], 0x63);
    EXPECT_EQ(packed[6], 0xD2);
    // After the 0xD2 marker come four bytes with the unpacked size, here 64, so the compressed
    // block starts at index 11.
    EXPECT_EQ(Bytes(packed.begin() + 7, packed.begin() + 11), bytesOf({0, 0, 0, 64}));

    auto back = codec::decodeLz4<StageMapData>(packed);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(*back.value->StageID, *m64.StageID);
    // Plain MessagePack through the LZ4 decode gives the same record; LZ4 bytes are no plain record.
    EXPECT_TRUE(codec::decodeLz4<StageMapData>(plain63).ok());
    EXPECT_FALSE(codec::decodePlain<StageMapData>(packed).ok());
    // A trailing byte after the block is damage.
    Bytes trailing = packed;
    trailing.push_back(0);
    EXPECT_FALSE(codec::decodeLz4<StageMapData>(trailing).ok());
}

TEST(Codec, FiveBytesClaimingHugeArrayFailFast) {
    const Bytes claim = bytesOf({0xDD, 0x80, 0x00, 0x00, 0x00});  // array 32 of 2^31 elements
    // Wraps the claim in a one-element array, so that it stands where the ball list is expected.
    const Bytes asCollection = cat(bytesOf({0x91}), claim);
    // Reset before tracking is switched on, so a value from an earlier use cannot count against
    // this test.
    gLargestAllocation = 0;
    gTrackAllocations = true;
    auto d = codec::decodePlain<BallDataCollection>(asCollection);
    auto l = codec::decodeLz4<std::vector<int32_t>>(claim);
    auto g = codec::decodeLz4<TurnBlockGrid>(bytesOf({0x93, 0xCE, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 0x90}));
    // Switched off before the checks, since a failing check allocates memory for its own message.
    gTrackAllocations = false;
    EXPECT_FALSE(d.ok());
    EXPECT_FALSE(l.ok());
    EXPECT_FALSE(g.ok());
    // The limit leaves room for error texts but is far below what reserving for the claimed 2^31
    // elements would take.
    EXPECT_LT(gLargestAllocation.load(), 4096u);
}

// The formatters work at an offset in a shared buffer and return how many bytes they used. The
// record fills positions 1 to 9 and the nil position 10, which makes 11 bytes with the leading
// pad.
TEST(Codec, FormatterReportsBytesRead) {
    Bytes buf = {0xEE};
    EXPECT_EQ(GameSettingDataFormatter::Serialize(buf, 1, settings(1.5f, 30, 200)), 9u);
    EXPECT_EQ(GameSettingDataFormatter::Serialize(buf, buf.size(), std::nullopt), 1u);
    ASSERT_EQ(buf.size(), 11u);
    size_t read = 0;
    auto v = GameSettingDataFormatter::Deserialize(buf, 1, read);
    EXPECT_EQ(read, 9u);
    EXPECT_EQ(v->MainReward_StarRewardGoldQuantity, 200);
    EXPECT_FALSE(GameSettingDataFormatter::Deserialize(buf, 10, read));
    EXPECT_EQ(read, 1u);
    // At offset 0 stands the pad byte 0xEE, a small negative integer and not an array. Formatters
    // throw on bad input, unlike decodePlain, which returns the error in its result.
    EXPECT_THROW(GameSettingDataFormatter::Deserialize(buf, 0, read), codec::DecodeError);
}

TEST(Codec, SavedStateRoundTrip) {
    PackedUserData u;
    u.ThePackedServiceData.emplace(service(3, 638000000000000000LL));
    u.ThePackedUserPersonalData.emplace(std::string("device-1"));
    u.ThePackedUserPersonalData->LastWillPlayStageIndex = 12;
    PackedUserStageInfo s;
    s.SetStageID(std::string("stage0001"));
    s.SetClearRank(3);
    // The second entry is deliberately missing; it has to keep its place as nil, because dropping
    // it would shift later stages.
    u.ThePackedUserStageInfo = std::vector<std::optional<PackedUserStageInfo>>{s, std::nullopt};
    PackedUnifiedInventoryItem gold;
    gold.Quantity = 1500;
    PackedUserUnifiedInventory inv;
    inv.UnifiedInventoryDict.emplace();
    (*inv.UnifiedInventoryDict)[UnifiedInventoryItemType::Currency] = InventoryItemList{gold};
    u.ThePackedUserUnifiedInventory = inv;
    u.GameModeIntDict.emplace();
    (*u.GameModeIntDict)[GameModeType::Infinity] =
        std::map<std::string, int32_t>{{"BestScore", 900}, {"BestTurn", 41}};

    Bytes once = codec::encodeLz4(u);
    auto back = codec::decodeLz4<PackedUserData>(once);
    ASSERT_TRUE(back.ok()) << back.error;
    // Comparing the encoded bytes covers the whole record, without needing an equality operator
    // for each type.
    EXPECT_EQ(codec::encodeLz4(*back.value), once);
    EXPECT_EQ(*back.value->ThePackedUserPersonalData->MUID(), "device-1");
    EXPECT_EQ((*back.value->ThePackedUserStageInfo)[0]->ClearRank(), 3);
    EXPECT_FALSE((*back.value->ThePackedUserStageInfo)[1]);
    EXPECT_EQ(back.value->GameModeIntDict->at(GameModeType::Infinity)->at("BestTurn"), 41);

    PackedLocalOnlyData lod;
    lod.TheWebAPIRequestQueue.emplace();
    lod.TheWebAPIRequestQueue->TheQueue.emplace();
    for (const char* url : {"first", "second"}) {
        PackedWebAPIRequestQueueItem item;
        item.URL = url;
        // The callback cannot be stored, so it is set here to show that it comes back empty while
        // URL and order survive.
        item.OnCompleteAction = [](const std::string&) {};
        lod.TheWebAPIRequestQueue->TheQueue->push_back(item);
    }
    auto lodBack = codec::decodePlain<PackedLocalOnlyData>(codec::encodePlain(lod));
    ASSERT_TRUE(lodBack.ok()) << lodBack.error;
    const auto& q = *lodBack.value->TheWebAPIRequestQueue->TheQueue;
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(*q[0]->URL, "first");
    EXPECT_EQ(*q[1]->URL, "second");
    EXPECT_FALSE(q[0]->OnCompleteAction);
}

// Storing the value that is already there still notifies, so listeners cannot take a call as proof
// of a change. Assigning a public field directly, as with LastWillPlayStageIndex, bypasses the
// callback.
TEST(SavedRecords, SettersNotifyEveryStore) {
    PackedUserPersonalData p;
    int calls = 0;
    p.PropertyChanged = [&] { ++calls; };
    p.SetSelectedBallID(p.SelectedBallID());
    EXPECT_EQ(calls, 1);
    p.LastWillPlayStageIndex = 5;
    EXPECT_EQ(calls, 1);
}

TEST(SavedRecords, UpdateUserStageInfoDictRejectsDuplicatesAndMissingIDs) {
    PackedUserStageInfo a, b, none;
    a.SetStageID(std::string("stage0001"));
    b.SetStageID(std::string("stage0002"));
    PackedUserData u;
    u.ThePackedUserStageInfo = std::vector<std::optional<PackedUserStageInfo>>{a, b};
    ASSERT_TRUE(u.UpdateUserStageInfoDict());
    // The dictionary holds pointers into the stage list and not copies. Replacing or resizing the
    // list can leave them dangling, so UpdateUserStageInfoDict must run again before the next
    // lookup.
    EXPECT_EQ(u.UserStageInfoDict.at("stage0002"), &*(*u.ThePackedUserStageInfo)[1]);

    std::string error;
    u.ThePackedUserStageInfo = std::vector<std::optional<PackedUserStageInfo>>{a, a};
    EXPECT_FALSE(u.UpdateUserStageInfoDict(&error));
    EXPECT_NE(error.find("twice"), std::string::npos);
    // A record without a stage ID has no key to be found by and fails the update. The error
    // argument is optional, as this call shows.
    u.ThePackedUserStageInfo = std::vector<std::optional<PackedUserStageInfo>>{a, none};
    EXPECT_FALSE(u.UpdateUserStageInfoDict());
}

}  // namespace

namespace {

TEST(Codec, Lz4ReaderTakesAnyExtHeaderAndIntegerForm) {
    StageMapData m;
    m.StageID = std::string(100, 'y');
    Bytes packed = codec::encodeLz4(m);
    // Skips the 11 bytes encodeLz4 puts before the compressed block, so that other headers can be
    // placed in front of the same block.
    Bytes block(packed.begin() + 11, packed.end());
    // ext 8 header and a uint 8 length instead of ext 32 and int 32.
    Bytes alt =
        cat(bytesOf({0xC7, int(block.size() + 2), 0x63, 0xCC, int(codec::encodePlain(m).size())}), block);
    auto d = codec::decodeLz4<StageMapData>(alt);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(*d.value->StageID, *m.StageID);
    // A stated length one short of the block's content is damage.
    alt[4] = uint8_t(alt[4] - 1);
    EXPECT_FALSE(codec::decodeLz4<StageMapData>(alt).ok());
}

// Nil inside the array gives a collection that exists with DataSingle missing. Nil in place of the
// array gives no collection at all, yet the decode still succeeds, so callers have to check both
// ok() and value.
TEST(Codec, CollectionOfNilKeepsMembersMissing) {
    auto d = codec::decodePlain<GameSettingDataCollection>(bytesOf({0x91, 0xC0}));
    ASSERT_TRUE(d.ok());
    EXPECT_FALSE(d.value->DataSingle);
    auto nil = codec::decodePlain<GameSettingDataCollection>(bytesOf({0xC0}));
    ASSERT_TRUE(nil.ok());
    EXPECT_FALSE(nil.value);
}

}  // namespace

namespace {

TEST(Codec, FloatMembersReadFloat32Only) {
    // [1.5f, 0, 0] decodes; the same with float 64 or an integer in place of the float fails.
    EXPECT_TRUE(codec::decodePlain<GameSettingData>(bytesOf({0x93, 0xCA, 0x3F, 0xC0, 0, 0, 0, 0})).ok());
    // The eight bytes are exactly 1.5 as a float 64. It is refused for its type, although no
    // precision would be lost.
    EXPECT_FALSE(
        codec::decodePlain<GameSettingData>(bytesOf({0x93, 0xCB, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0, 0})).ok());
    EXPECT_FALSE(codec::decodePlain<GameSettingData>(bytesOf({0x93, 0x01, 0, 0})).ok());
}

}  // namespace

namespace {

TEST(Codec, FailedDecodeIsLoggedWithItsName) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel level, std::string_view m) {
        // Other levels are ignored, so an extra informational line would not upset the count of
        // one.
        if (level == engine::LogLevel::Error) lines.emplace_back(m);
    });
    auto v = codec::decodeLz4OrLog<PackedUserData>(bytesOf({0x81, 0xA1}), "/upd");
    // The sink refers to the local lines, so it must be removed before the test can return. Doing
    // it ahead of the ASSERT covers the early exit as well.
    engine::setLogSink(nullptr);
    EXPECT_FALSE(v);
    ASSERT_EQ(lines.size(), 1u);
    // The input announces one map entry, which needs at least two bytes for its name and value,
    // but a single byte is left. The message must carry the name given by the caller.
    EXPECT_NE(lines[0].find("cannot read /upd: container of 1 elements overruns the input"),
              std::string::npos)
        << lines[0];
}

}  // namespace
