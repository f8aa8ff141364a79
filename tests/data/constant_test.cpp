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
    double expected;
};

// A spot check of every group against the design's figures.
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
};

TEST(ConstantTest, NumbersMatchTheDesign) {
    for (const auto& c : kNumbers)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

struct TextCase {
    const char* name;
    std::string_view value;
    std::string_view expected;
};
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
};

TEST(ConstantTest, TextsMatchTheDesign) {
    for (const auto& c : kTexts)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(ConstantTest, RunTimeValuesStartAtTheirDefaultsAndStayWritable) {
    EXPECT_FLOAT_EQ(Constant::ScreenYScaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(Constant::GameGridSizeY, 0.64f);
    Constant::ScreenYScaleFactor = 0.9f;
    Constant::GameGridSizeY = 0.9f * Constant::GameGridSize;
    EXPECT_FLOAT_EQ(Constant::GameGridSizeY, 0.576f);
    Constant::ScreenYScaleFactor = 1.0f;
    Constant::GameGridSizeY = 0.64f;

    ASSERT_EQ(Constant::GameSpeedUpTimes.size(), Constant::GameSpeedUpScales.size());
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpTimes[0], 8);
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpTimes[1], 12);
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpScales[0], 1.667f);
    EXPECT_FLOAT_EQ(Constant::GameSpeedUpScales[1], 2.334f);
}

TEST(ConstantTest, ParsersMatchNamesExactly) {
    EXPECT_EQ(Constant::ParseShopType("Pack"), ShopType::Pack);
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
    Constant::GridAroundRelativeXY.clear();
    Constant::FillGridAroundRelativeXY();
    const auto& t = Constant::GridAroundRelativeXY;
    ASSERT_EQ(t.size(), 11u);
    EXPECT_TRUE(t[0].empty());
    EXPECT_EQ(t[1], (std::vector<GridCoordinate>{
                        {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}));
    for (int r = 0; r <= 10; ++r) {
        const auto& list = t[static_cast<size_t>(r)];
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
    ConstantSettings s;
    s.appPackageId = "com.maker.volley";
    s.promotionHost = "promo.example.net";
    s.editorServerHost = "10.0.0.5";
    Constant::ApplySettings(s);
    EXPECT_EQ(Constant::URL_RatingGameAndroid(), "market://details?id=com.maker.volley");
    EXPECT_EQ(Constant::URL_Terms(), "http://promo.example.net/mobile/privacypolicyEN.html");
    EXPECT_EQ(Constant::EditorServerURL(), "http://10.0.0.5:6040");

    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Error) errors.emplace_back(m);
    });
    ConstantSettings bad;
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

    Constant::ApplySettings(ConstantSettings{});
}

}  // namespace
