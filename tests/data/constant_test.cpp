/*
 * Pins the game's shared constants to literal expected values and checks the parts that compute:
 * name parsers, the table of neighbour offsets and the addresses built from settings. Numbers and
 * texts go through two tables of named cases, so a mismatch reports the constant's name and the
 * loop carries on with the rest. Some of the checked values are writable and shared by the whole
 * process; the tests that change the scale or the settings put the defaults back at the end, since
 * later tests see the same variables.
 */
#include "data/constant.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"

namespace {

struct NumberCase {
    const char* name;
    double value;
    // Filled from literals, not from other constants, so a wrong base value cannot make both sides
    // wrong together. The layer mask, for instance, is spelt as bits 9, 10, 11 and 14, giving 512
    // + 1024 + 2048 + 16384 = 19968; bits 10, 11 and 14 are the layer numbers checked further down
    // the same table.
    double expected;
};

// Every number against the design's figures: a value changed by mistake shows here by name.
const NumberCase kNumbers[] = {
    {"SaveDataVersion", static_cast<double>(Constant::SaveDataVersion), 3},
    {"AppStartGoldQuantity", Constant::AppStartGoldQuantity, 200},
    {"GameItemAppStartCount", Constant::GameItemAppStartCount, 3},
    {"RatingOpenStageIndex", Constant::RatingOpenStageIndex, 14},
    {"LastChanceGoldDiscountQuantity", Constant::LastChanceGoldDiscountQuantity, 600},
    {"LastChanceGoldQuantity", Constant::LastChanceGoldQuantity, 900},
    {"UndoTurnGoldQuantity", Constant::UndoTurnGoldQuantity, 200},
    {"GameFirstChanceAddExtraBallCount", Constant::GameFirstChanceAddExtraBallCount, 50},
    {"StageSelectGotoMainMenuStartOffset", Constant::StageSelectGotoMainMenuStartOffset, -2.5},
    {"ReferenceCameraSize", Constant::ReferenceCameraSize, 6.4f},
    {"GameGridXCount", Constant::GameGridXCount, 11},
    {"GameGridLogicalYCount", Constant::GameGridLogicalYCount, 15},
    {"GameGridScreenYCount", Constant::GameGridScreenYCount, 13},
    {"GameGridSize", Constant::GameGridSize, 0.64f},
    {"GameBoardXMidOffset", Constant::GameBoardXMidOffset, 3.52f},
    {"GameBallCountUIBoardOffsetX", Constant::GameBallCountUIBoardOffsetX, 5.8879995f},
    {"GridXYCacheCount", Constant::GridXYCacheCount, 26},
    {"CastBrickLayerMask", Constant::CastBrickLayerMask, (1 << 9) | (1 << 10) | (1 << 11) | (1 << 14)},
    {"PhysicReturnDamp", Constant::PhysicReturnDamp, 0.96f},
    {"ReflectThresholdsDirElement", Constant::ReflectThresholdsDirElement, 0.998f},
    {"ReflectRotateVelocity", Constant::ReflectRotateVelocity, 1080},
    {"WorldBlockAppearanceDelay", Constant::WorldBlockAppearanceDelay, 0.00001f},
    {"WorldBallShootingDelay", Constant::WorldBallShootingDelay, 0.0667f},
    {"DefaultBallSpeed", Constant::DefaultBallSpeed, 15},
    {"BricksGravity", Constant::BricksGravity, -0.2f},
    {"BlockDestroyBaseScore", Constant::BlockDestroyBaseScore, 10},
    {"BlockDestroyComboScore", Constant::BlockDestroyComboScore, 5},
    {"StageIndexManaCreate", Constant::StageIndexManaCreate, 30},
    {"ManaCreateMaxProbability", Constant::ManaCreateMaxProbability, 0.5f},
    {"ManaItemTypeMaxCount", Constant::ManaItemTypeMaxCount, 7},
    {"BrickActionTypeSteel", Constant::BrickActionTypeSteel, 4},
    {"BrickActionTypeXBomb", Constant::BrickActionTypeXBomb, 9},
    {"BrickActionTypeMana", Constant::BrickActionTypeMana, 13},
    {"BrickItemTypeWarpExit", Constant::BrickItemTypeWarpExit, 6},
    {"BrickItemTypeGiftBox", Constant::BrickItemTypeGiftBox, 13},
    {"BrickItemTypeExtraBall5", Constant::BrickItemTypeExtraBall5, 105},
    {"BrickBombHVAffectCount", Constant::BrickBombHVAffectCount, 13},
    {"BrickFanUpAngleRange", Constant::BrickFanUpAngleRange, 60},
    {"BrickLaserXAffectCount", Constant::BrickLaserXAffectCount, 11},
    {"AudEffID_UIDefault", Constant::AudEffID_UIDefault, 0},
    {"AudEffID_BrickHit", Constant::AudEffID_BrickHit, 3},
    {"AudEffID_Blank", Constant::AudEffID_Blank, 16},
    {"AudEffID_TitleCI", Constant::AudEffID_TitleCI, 20},
    {"AudEffID_AvailableSkill", Constant::AudEffID_AvailableSkill, 25},
    {"AppStartStarQuantity", Constant::AppStartStarQuantity, 0},
    {"GameLastChanceDestroyBlockCount", Constant::GameLastChanceDestroyBlockCount, 3},
    {"GameIntroHelpShowStageIndex", Constant::GameIntroHelpShowStageIndex, 0},
    {"GameSkillHelpShowStageIndex", Constant::GameSkillHelpShowStageIndex, 2},
    {"GameItemHelpShowStageIndex", Constant::GameItemHelpShowStageIndex, 4},
    {"ScoreStarRankCount", Constant::ScoreStarRankCount, 3},
    {"StageSelectCellViewCount", Constant::StageSelectCellViewCount, 5},
    {"ReferenceWidth", Constant::ReferenceWidth, 720},
    {"ReferenceHeight", Constant::ReferenceHeight, 1280},
    {"GameGridPixelSize", Constant::GameGridPixelSize, 64},
    {"GameGridMarginSize", Constant::GameGridMarginSize, 0.04f},
    {"GameItemIronBlockSize", Constant::GameItemIronBlockSize, 3.2f},
    {"GameItemIronBlockHalfSize", Constant::GameItemIronBlockHalfSize, 1.6f},
    {"BigTypeTextSize", Constant::BigTypeTextSize, 0.5f},
    {"GroupColorElementCount", Constant::GroupColorElementCount, 5},
    {"BallPixelSizeMin", Constant::BallPixelSizeMin, 18.0f},
    {"SBCapacityShort", Constant::SBCapacityShort, 16},
    {"LayerSideUpBound", Constant::LayerSideUpBound, 10},
    {"LayerReturnBound", Constant::LayerReturnBound, 11},
    {"LayerItemIronBlock", Constant::LayerItemIronBlock, 14},
    {"CapacityActorCount", Constant::CapacityActorCount, 200},
    {"PhysicReturnMinSpeed", Constant::PhysicReturnMinSpeed, 6.0f},
    {"BallCloseReturnPointSqrDist", Constant::BallCloseReturnPointSqrDist, 0.1f},
    {"ReturnBallClampOffsetX", Constant::ReturnBallClampOffsetX, 3.45f},
    {"ShootingMinAngle", Constant::ShootingMinAngle, 5.0f},
    {"ReflectThresholdsAngle", Constant::ReflectThresholdsAngle, 0.05f},
    {"BallDotLineCount", Constant::BallDotLineCount, 2},
    {"BallDotLineRendererPointCount", Constant::BallDotLineRendererPointCount, 3},
    {"BallGatherGravity", Constant::BallGatherGravity, 50.0f},
    {"ManaCreateBaseProbability", Constant::ManaCreateBaseProbability, 0.1f},
    {"ManaCreateStepProbability", Constant::ManaCreateStepProbability, 0.1f},
    {"CoinItemTypeMinCount", Constant::CoinItemTypeMinCount, 3},
    {"CoinItemTypeMaxCount", Constant::CoinItemTypeMaxCount, 5},
    {"ManaItemTypeMinCount", Constant::ManaItemTypeMinCount, 4},
    {"ManaItemTypeUseCount", Constant::ManaItemTypeUseCount, 7},
    {"BrickActionTypeShield", Constant::BrickActionTypeShield, 1},
    {"BrickActionTypeAnchor", Constant::BrickActionTypeAnchor, 2},
    {"BrickActionTypeAnchorShield", Constant::BrickActionTypeAnchorShield, 3},
    {"BrickActionTypeBomb", Constant::BrickActionTypeBomb, 5},
    {"BrickActionTypeVBomb", Constant::BrickActionTypeVBomb, 6},
    {"BrickActionTypeHBomb", Constant::BrickActionTypeHBomb, 7},
    {"BrickActionTypePBomb", Constant::BrickActionTypePBomb, 8},
    {"BrickActionTypeThunder", Constant::BrickActionTypeThunder, 10},
    {"BrickActionTypeWhite", Constant::BrickActionTypeWhite, 11},
    {"BrickActionTypeCoin", Constant::BrickActionTypeCoin, 12},
    {"BrickItemTypeFan", Constant::BrickItemTypeFan, 1},
    {"BrickItemTypeVLaser", Constant::BrickItemTypeVLaser, 2},
    {"BrickItemTypeHLaser", Constant::BrickItemTypeHLaser, 3},
    {"BrickItemTypeCLaser", Constant::BrickItemTypeCLaser, 4},
    {"BrickItemTypeWarpEnter", Constant::BrickItemTypeWarpEnter, 5},
    {"BrickItemTypePLaser", Constant::BrickItemTypePLaser, 7},
    {"BrickItemTypeXLaser", Constant::BrickItemTypeXLaser, 8},
    {"BrickItemTypeThunder", Constant::BrickItemTypeThunder, 9},
    {"BrickItemTypeRotator1", Constant::BrickItemTypeRotator1, 10},
    {"BrickItemTypeCoin", Constant::BrickItemTypeCoin, 11},
    {"BrickItemTypeMana", Constant::BrickItemTypeMana, 12},
    {"BrickItemTypeExtraBall1", Constant::BrickItemTypeExtraBall1, 101},
    {"BrickItemTypeExtraBall2", Constant::BrickItemTypeExtraBall2, 102},
    {"BrickItemTypeExtraBall3", Constant::BrickItemTypeExtraBall3, 103},
    {"BrickItemTypeExtraBall4", Constant::BrickItemTypeExtraBall4, 104},
    {"BrickShieldOpenOdd", Constant::BrickShieldOpenOdd, 1},
    {"BrickBombAffectCount", Constant::BrickBombAffectCount, 1},
    {"BrickBombXAffectCount", Constant::BrickBombXAffectCount, 11},
    {"BrickCLaserAffectCount", Constant::BrickCLaserAffectCount, 1},
    {"BrickLaserHVAffectCount", Constant::BrickLaserHVAffectCount, 13},
    {"AudEffID_UICancel", Constant::AudEffID_UICancel, 1},
    {"AudEffID_BrickDropDown", Constant::AudEffID_BrickDropDown, 2},
    {"AudEffID_ItemLaser", Constant::AudEffID_ItemLaser, 4},
    {"AudEffID_BlockWarning", Constant::AudEffID_BlockWarning, 5},
    {"AudEffID_BlockBomb", Constant::AudEffID_BlockBomb, 6},
    {"AudEffID_UIGameFail", Constant::AudEffID_UIGameFail, 7},
    {"AudEffID_UIGameSuccess", Constant::AudEffID_UIGameSuccess, 8},
    {"AudEffID_UIRewardGet", Constant::AudEffID_UIRewardGet, 9},
    {"AudEffID_ItemBallPlus", Constant::AudEffID_ItemBallPlus, 10},
    {"AudEffID_GameItemAllBlockHPHalf", Constant::AudEffID_GameItemAllBlockHPHalf, 11},
    {"AudEffID_BrickDestroy", Constant::AudEffID_BrickDestroy, 12},
    {"AudEffID_BrickIron", Constant::AudEffID_BrickIron, 13},
    {"AudEffID_UIResultGetStar", Constant::AudEffID_UIResultGetStar, 14},
    {"AudEffID_GatherBalls", Constant::AudEffID_GatherBalls, 15},
    {"AudEffID_UIGameGetStarShort", Constant::AudEffID_UIGameGetStarShort, 17},
    {"AudEffID_UserRewardGet", Constant::AudEffID_UserRewardGet, 18},
    {"AudEffID_UIBuy", Constant::AudEffID_UIBuy, 19},
    {"AudEffID_UndoAnimClock", Constant::AudEffID_UndoAnimClock, 21},
    {"AudEffID_ItemIronBlock", Constant::AudEffID_ItemIronBlock, 22},
    {"AudEffID_Thunder", Constant::AudEffID_Thunder, 23},
    {"AudEffID_GetMana", Constant::AudEffID_GetMana, 24},
};

TEST(ConstantTest, NumbersMatchTheDesign) {
    for (const auto& c : kNumbers)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

// The expected texts are string literals, which last for the whole program, so a view of them
// stays valid in the static table. Comparing two views compares length and characters, not
// addresses.
struct TextCase {
    const char* name;
    std::string_view value;
    std::string_view expected;
};
// Path formats are compared with their {0} placeholder still in place; nothing is filled in here.
// Upper and lower case count as well, so the colour #1F2427 would not match #1f2427.
const TextCase kTexts[] = {
    {"DefaultBallDataID", Constant::DefaultBallDataID, "BAL001"},
    {"InventoryItemLogID_SendFirstUserStage0", Constant::InventoryItemLogID_SendFirstUserStage0,
     "SendFirstUserStage0"},
    {"InventoryItemLogID_SubscriptionExpireTimeStamp",
     Constant::InventoryItemLogID_SubscriptionExpireTimeStamp, "SubscriptionExpireTimeStamp"},
    {"Service_DefaultCountryCode", Constant::Service_DefaultCountryCode, "AA"},
    {"EditorDefaultStageID", Constant::EditorDefaultStageID, "stage0001"},
    {"SkinNight_GameBG", Constant::SkinNight_GameBG, "#1F2427"},
    {"GameInvenItemID_ThunderBolt", Constant::GameInvenItemID_ThunderBolt, "ITM004"},
    {"MapData_BPathFormat", Constant::MapData_BPathFormat, "MapData_B/{0}"},
    {"InifinityMapDataPathFormat", Constant::InifinityMapDataPathFormat, "InfinityMapData/{0}"},
    {"InventoryItemLogID_ABTestingIndex", Constant::InventoryItemLogID_ABTestingIndex, "ABTestingIndex"},
    {"InventoryItemLogID_StageLastTouchIndex", Constant::InventoryItemLogID_StageLastTouchIndex,
     "StageLastTouchIndex"},
    {"InventoryItemLogID_RemoveADS", Constant::InventoryItemLogID_RemoveADS, "RemoveADS"},
    {"InventoryItemLogID_HaveStarterKit", Constant::InventoryItemLogID_HaveStarterKit, "HaveStarterKit"},
    {"InventoryItemLogID_SubscriptionOpenTimeStamp", Constant::InventoryItemLogID_SubscriptionOpenTimeStamp,
     "SubscriptionOpenTimeStamp"},
    {"EDITORService_DefaultCountryCode", Constant::EDITORService_DefaultCountryCode, "BB"},
    {"EditorDefaultUserName", Constant::EditorDefaultUserName, "kl4"},
    {"EditorDefaultUserName_B", Constant::EditorDefaultUserName_B, "kl4_b"},
    {"EditorDefaultWorkSheet", Constant::EditorDefaultWorkSheet, "normal"},
    {"EditorDefaultBrushColor", Constant::EditorDefaultBrushColor, "BKC001"},
    {"SkinDay_GameBG", Constant::SkinDay_GameBG, "#ECE5D1"},
    {"GameInvenItemID_AllBlockHPHalf", Constant::GameInvenItemID_AllBlockHPHalf, "ITM001"},
    {"GameInvenItemID_RandomLaser", Constant::GameInvenItemID_RandomLaser, "ITM002"},
    {"GameInvenItemID_IronBlock", Constant::GameInvenItemID_IronBlock, "ITM003"},
    {"DefaultFormatting", Constant::DefaultFormatting, "{0}"},
    {"MapData_APathFormat", Constant::MapData_APathFormat, "MapData/{0}"},
};

TEST(ConstantTest, TextsMatchTheDesign) {
    for (const auto& c : kTexts)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(ConstantTest, RunTimeValuesStartAtTheirDefaultsAndStayWritable) {
    EXPECT_FLOAT_EQ(Constant::ScreenYScaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(Constant::GameGridSizeY, 0.64f);
    Constant::ScreenYScaleFactor = 0.9f;
    // The two variables are assigned separately, the second as scale times grid size. 0.9 * 0.64
    // gives 0.576, compared with a small float tolerance because the product is rounded.
    Constant::GameGridSizeY = 0.9f * Constant::GameGridSize;
    EXPECT_FLOAT_EQ(Constant::GameGridSizeY, 0.576f);
    // Puts the starting values back for tests that run later in this process. The checks above do
    // not leave the test on failure, so this is reached even when one of them fails.
    Constant::ScreenYScaleFactor = 1.0f;
    Constant::GameGridSizeY = 0.64f;

    // The two lists belong together by index: 0 joins time 8 with scale 1.667, and 1 joins time 12
    // with scale 2.334. Equal length is asserted first, since a longer list would hold an entry
    // without a partner.
    ASSERT_EQ(Constant::GameSpeedUpTimes.size(), Constant::GameSpeedUpScales.size());
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpTimes[0], 8);
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpTimes[1], 12);
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpScales[0], 1.667f);
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpScales[1], 2.334f);
}

// A name that does not match exactly is no error: it falls back to one fixed value of the enum,
// which is Gold, Inventory or Normal. The empty text, the lower-case pack, the mixed-case Ad and
// Random with a trailing space all take that path, so neither case folding nor trimming can be
// added without changing what such input gives.
TEST(ConstantTest, ParsersMatchNamesExactly) {
    EXPECT_EQ(Constant::ParseShopType("Pack"), ShopType::Pack);
    // Pins the number behind the enum member as well, so a new member placed before Pack that
    // shifts it fails here even though the name still parses.
    EXPECT_EQ(static_cast<int>(Constant::ParseShopType("Pack")), 3);
    EXPECT_EQ(Constant::ParseShopType("NOAD"), ShopType::NOAD);
    EXPECT_EQ(Constant::ParseShopType("Sub"), ShopType::Sub);
    EXPECT_EQ(Constant::ParseShopType(""), ShopType::Gold);
    EXPECT_EQ(Constant::ParseShopType("pack"), ShopType::Gold);
    EXPECT_EQ(Constant::ParseItemType("AD"), ItemType::AD);
    EXPECT_EQ(Constant::ParseItemType("OneTime"), ItemType::OneTime);
    EXPECT_EQ(Constant::ParseItemType("Ad"), ItemType::Inventory);
    EXPECT_EQ(Constant::ParseBallReflectType("Random"), BallReflectType::Random);
    EXPECT_EQ(Constant::ParseBallReflectType("Random "), BallReflectType::Normal);
    EXPECT_EQ(Constant::ParseGameModeType("Infinity"), GameModeType::Infinity);
    EXPECT_EQ(Constant::ParseGameModeType("infinity"), GameModeType::Normal);
}

TEST(ConstantTest, NeighbourOffsetsCoverEachSquareInOrder) {
    // The table is shared by the process and may have been filled already, so it is emptied first
    // and the size check below sees one fill. Eleven lists result, one for each radius from 0 to
    // 10, with the radius as index. Radius 0 covers the centre cell alone, which is left out, so
    // its list is empty.
    Constant::GridAroundRelativeXY.clear();
    Constant::FillGridAroundRelativeXY();
    const auto& t = Constant::GridAroundRelativeXY;
    ASSERT_EQ(t.size(), 11u);
    EXPECT_TRUE(t[0].empty());
    // X is the outer order and Y the inner one, both rising. Leaving {0, 0} out of the 3 by 3
    // square gives eight offsets.
    EXPECT_EQ(t[1], (std::vector<GridCoordinate>{
                        {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}));
    for (int r = 0; r <= 10; ++r) {
        const auto& list = t[static_cast<size_t>(r)];
        // A square of radius r has 2r + 1 cells a side, less the centre: 5 * 5 - 1 = 24 for r = 2,
        // and 21 * 21 - 1 = 440 for r = 10.
        EXPECT_EQ(list.size(), static_cast<size_t>((2 * r + 1) * (2 * r + 1) - 1)) << r;
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](GridCoordinate a, GridCoordinate b) {
            return a.X != b.X ? a.X < b.X : a.Y < b.Y;
        })) << r;
        EXPECT_EQ(std::count(list.begin(), list.end(), GridCoordinate{0, 0}), 0) << r;
    }
    EXPECT_EQ(t[10].front(), (GridCoordinate{-10, -10}));
    EXPECT_EQ(t[10].back(), (GridCoordinate{10, 10}));
}

TEST(ConstantTest, SettingsMakeTheAddressesAndBadValuesKeepTheOldOnes) {
    // Fields not set here keep the defaults of ConstantSettings, so the first half changes three
    // values and the iOS address stays at its default; the last address check below depends on
    // that.
    ConstantSettings s;
    s.appPackageId = "com.maker.volley";
    s.promotionHost = "promo.example.net";
    s.editorServerHost = "10.0.0.5";
    Constant::ApplySettings(s);
    EXPECT_EQ(Constant::URL_RatingGameAndroid(), "market://details?id=com.maker.volley");
    EXPECT_EQ(Constant::URL_Terms(), "http://promo.example.net/mobile/privacypolicyEN.html");
    EXPECT_EQ(Constant::EditorServerURL(), "http://10.0.0.5:6040");

    std::vector<std::string> errors;
    // The sink holds a reference to the local errors list, so it has to be removed before the list
    // goes out of scope. Other levels are ignored, which keeps the count below to errors.
    engine::setLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    ConstantSettings bad;
    // The four values are bad in different ways: & and = would add a second query parameter, / and
    // ? would end the host part early, an empty host gives no address, and the last is not a web
    // address. Four errors are expected for the four fields, and a bad field leaves its old value
    // untouched.
    bad.appPackageId = "x&y=1";
    bad.promotionHost = "evil.example/steal?";
    bad.editorServerHost = "";
    bad.moreGameIOS = "javascript:alert(1)";
    Constant::ApplySettings(bad);
    engine::setLogSink(nullptr);
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(Constant::URL_RatingGameAndroid(), "market://details?id=com.maker.volley");
    EXPECT_EQ(Constant::URL_Terms(), "http://promo.example.net/mobile/privacypolicyEN.html");
    EXPECT_EQ(Constant::EditorServerURL(), "http://10.0.0.5:6040");
    EXPECT_EQ(Constant::URL_MoreGameIOS(), ConstantSettings{}.moreGameIOS);

    // Default settings are applied again because the addresses are shared by the process and
    // outlive this test.
    Constant::ApplySettings(ConstantSettings{});
}

}  // namespace
