#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_enums.hpp"
#include "data/grid_coordinate.hpp"

// Addresses that differ per deployment, read from the build settings at start-up and handed to
// Constant::ApplySettings. The defaults are the development placeholders.
struct ConstantSettings {
    // The store identifier of the app; the Android rating and share links are made from it.
    std::string appPackageId = "com.example.brickvolley";
    std::string ratingGameIOS = "https://apps.apple.com/app/id0000000000";
    std::string shareGameIOS = "https://apps.apple.com/app/id0000000000";
    std::string moreGameAndroid = "market://search?q=pub:Example";
    std::string moreGameIOS = "https://apps.apple.com/developer/id0000000000";
    // Host (and optional port) of the promotion service; the privacy page lies there.
    std::string promotionHost = "localhost";
    // Host of the stage-editor server (it listens on port 6040).
    std::string editorServerHost = "localhost";
};

struct GameSettings;
// The store, share, more-games, privacy and stage-editor addresses of the game settings.
ConstantSettings ConstantSettingsFrom(const GameSettings& s);

// The game's fixed numbers, identifiers and formats in one place.
class Constant {
public:
    // Saved state and start-up values.
    static constexpr int64_t SaveDataVersion = 3;
    static constexpr int AppStartGoldQuantity = 200;
    static constexpr int AppStartStarQuantity = 0;
    static constexpr int GameItemAppStartCount = 3;
    static constexpr std::string_view DefaultBallDataID = "BAL001";
    static constexpr std::string_view InventoryItemLogID_ABTestingIndex = "ABTestingIndex";
    static constexpr std::string_view InventoryItemLogID_StageLastTouchIndex = "StageLastTouchIndex";
    static constexpr std::string_view InventoryItemLogID_SendFirstUserStage0 = "SendFirstUserStage0";
    static constexpr std::string_view InventoryItemLogID_RemoveADS = "RemoveADS";
    static constexpr std::string_view InventoryItemLogID_HaveStarterKit = "HaveStarterKit";
    // Set once the starter kit's contents were handed out; the owned flag above is set earlier, when
    // the store delivers it.
    static constexpr std::string_view InventoryItemLogID_StarterKitGranted = "StarterKitGranted";
    static constexpr std::string_view InventoryItemLogID_SubscriptionOpenTimeStamp =
        "SubscriptionOpenTimeStamp";
    static constexpr std::string_view InventoryItemLogID_SubscriptionExpireTimeStamp =
        "SubscriptionExpireTimeStamp";

    // Services and settings.
    static constexpr std::string_view Service_DefaultCountryCode = "AA";  // when the device gives none
    static constexpr std::string_view EDITORService_DefaultCountryCode = "BB";
    static const std::string& URL_RatingGameAndroid() { return settings().ratingGameAndroid; }
    static const std::string& URL_RatingGameIOS() { return settings().ratingGameIOS; }
    static const std::string& URL_ShareGameAndroid() { return settings().shareGameAndroid; }
    static const std::string& URL_ShareGameIOS() { return settings().shareGameIOS; }
    static const std::string& URL_MoreGameAndroid() { return settings().moreGameAndroid; }
    static const std::string& URL_MoreGameIOS() { return settings().moreGameIOS; }
    static const std::string& URL_Terms() { return settings().terms; }
    // Base address without a trailing slash; request paths start with "/".
    static const std::string& EditorServerURL() { return settings().editorServer; }
    static constexpr std::string_view EditorDefaultUserName = "kl4";
    static constexpr std::string_view EditorDefaultUserName_B = "kl4_b";
    static constexpr std::string_view EditorDefaultWorkSheet = "normal";
    static constexpr std::string_view EditorDefaultStageID = "stage0001";
    static constexpr std::string_view EditorDefaultBrushColor = "BKC001";
    static constexpr std::string_view SkinDay_GameBG = "#ECE5D1";
    static constexpr std::string_view SkinNight_GameBG = "#1F2427";

    // Prices and counts of the meta-game.
    static constexpr int RatingOpenStageIndex = 14;
    static constexpr int LastChanceGoldDiscountQuantity = 600;
    static constexpr int LastChanceGoldQuantity = 900;
    static constexpr int UndoTurnGoldQuantity = 200;
    static constexpr int GameFirstChanceAddExtraBallCount = 50;
    static constexpr int GameLastChanceDestroyBlockCount = 3;
    static constexpr int GameIntroHelpShowStageIndex = 0;
    static constexpr int GameSkillHelpShowStageIndex = 2;
    static constexpr int GameItemHelpShowStageIndex = 4;
    static constexpr int ScoreStarRankCount = 3;
    static constexpr int StageSelectCellViewCount = 5;
    static constexpr float StageSelectGotoMainMenuStartOffset = -2.5f;
    static constexpr std::string_view GameInvenItemID_AllBlockHPHalf = "ITM001";
    static constexpr std::string_view GameInvenItemID_RandomLaser = "ITM002";
    static constexpr std::string_view GameInvenItemID_IronBlock = "ITM003";
    static constexpr std::string_view GameInvenItemID_ThunderBolt = "ITM004";

    // Screen, grid and board geometry (world units unless marked).
    static constexpr int ReferenceWidth = 720;    // pixels
    static constexpr int ReferenceHeight = 1280;  // pixels
    static constexpr float ReferenceCameraSize = 6.4f;
    // Written by the stage list when a banner shortens the board.
    static inline float ScreenYScaleFactor = 1.0f;
    static constexpr int GameGridXCount = 11;
    static constexpr int GameGridLogicalYCount = 15;
    static constexpr int GameGridScreenYCount = 13;
    static constexpr int GameGridPixelSize = 64;  // pixels
    static constexpr float GameGridSize = 0.64f;
    // Row height: GameGridSize times ScreenYScaleFactor, written with it.
    static inline float GameGridSizeY = 0.64f;
    static constexpr float GameGridMarginSize = 0.04f;
    static constexpr float GameBoardXMidOffset = 3.52f;
    static constexpr float GameBallCountUIBoardOffsetX = 5.8879995f;
    static constexpr float GameItemIronBlockSize = 3.2f;
    static constexpr float GameItemIronBlockHalfSize = 1.6f;
    static constexpr float BigTypeTextSize = 0.5f;
    static constexpr int GridXYCacheCount = 26;
    static constexpr int GroupColorElementCount = 5;
    static constexpr float BallPixelSizeMin = 18.0f;
    static constexpr int SBCapacityShort = 16;
    static constexpr std::string_view DefaultFormatting = "{0}";
    // Neighbour offsets by radius 0..10; empty until FillGridAroundRelativeXY runs.
    static inline std::vector<std::vector<GridCoordinate>> GridAroundRelativeXY;

    // Physics, timing and speeds.
    static constexpr int LayerSideUpBound = 10;
    static constexpr int LayerReturnBound = 11;
    static constexpr int LayerItemIronBlock = 14;
    static constexpr int CastBrickLayerMask = 19968;  // layers 9, 10, 11 and 14
    static constexpr int CapacityActorCount = 200;
    static constexpr float PhysicReturnDamp = 0.96f;
    static constexpr float PhysicReturnMinSpeed = 6.0f;
    static constexpr float BallCloseReturnPointSqrDist = 0.1f;
    static constexpr float ReturnBallClampOffsetX = 3.45f;
    static constexpr float ShootingMinAngle = 5.0f;  // degrees
    static constexpr float ReflectThresholdsAngle = 0.05f;
    static constexpr float ReflectThresholdsDirElement = 0.998f;
    static constexpr float ReflectRotateVelocity = 1080.0f;
    static constexpr float WorldBlockAppearanceDelay = 0.00001f;  // s
    static constexpr float WorldBallShootingDelay = 0.0667f;      // s between two balls of a volley
    static constexpr int BallDotLineCount = 2;
    static constexpr int BallDotLineRendererPointCount = 3;
    static constexpr float DefaultBallSpeed = 15.0f;
    static constexpr float BricksGravity = -0.2f;
    static constexpr float BallGatherGravity = 50.0f;
    // Seconds of play in a volley and the time scales reached then, paired by position.
    static inline const std::array<float, 2> GameSpeedUpTimes = {8.0f, 12.0f};
    static inline const std::array<float, 2> GameSpeedUpScales = {1.667f, 2.334f};

    // Scoring, mana and coins.
    static constexpr int BlockDestroyBaseScore = 10;
    static constexpr int BlockDestroyComboScore = 5;
    static constexpr int StageIndexManaCreate = 30;
    static constexpr float ManaCreateBaseProbability = 0.1f;
    static constexpr float ManaCreateStepProbability = 0.1f;
    static constexpr float ManaCreateMaxProbability = 0.5f;
    static constexpr int CoinItemTypeMinCount = 3;
    static constexpr int CoinItemTypeMaxCount = 5;
    static constexpr int ManaItemTypeMinCount = 4;
    static constexpr int ManaItemTypeMaxCount = 7;
    static constexpr int ManaItemTypeUseCount = 7;

    // Brick action numbers (BlockData.ActionTypeInt).
    static constexpr int BrickActionTypeShield = 1;
    static constexpr int BrickActionTypeAnchor = 2;
    static constexpr int BrickActionTypeAnchorShield = 3;
    static constexpr int BrickActionTypeSteel = 4;
    static constexpr int BrickActionTypeBomb = 5;
    static constexpr int BrickActionTypeVBomb = 6;
    static constexpr int BrickActionTypeHBomb = 7;
    static constexpr int BrickActionTypePBomb = 8;
    static constexpr int BrickActionTypeXBomb = 9;
    static constexpr int BrickActionTypeThunder = 10;
    static constexpr int BrickActionTypeWhite = 11;
    static constexpr int BrickActionTypeCoin = 12;
    static constexpr int BrickActionTypeMana = 13;

    // Brick item numbers (BlockData.ItemTypeInt).
    static constexpr int BrickItemTypeFan = 1;
    static constexpr int BrickItemTypeVLaser = 2;
    static constexpr int BrickItemTypeHLaser = 3;
    static constexpr int BrickItemTypeCLaser = 4;
    static constexpr int BrickItemTypeWarpEnter = 5;
    static constexpr int BrickItemTypeWarpExit = 6;
    static constexpr int BrickItemTypePLaser = 7;
    static constexpr int BrickItemTypeXLaser = 8;
    static constexpr int BrickItemTypeThunder = 9;
    static constexpr int BrickItemTypeRotator1 = 10;
    static constexpr int BrickItemTypeCoin = 11;
    static constexpr int BrickItemTypeMana = 12;
    static constexpr int BrickItemTypeGiftBox = 13;
    static constexpr int BrickItemTypeExtraBall1 = 101;
    static constexpr int BrickItemTypeExtraBall2 = 102;
    static constexpr int BrickItemTypeExtraBall3 = 103;
    static constexpr int BrickItemTypeExtraBall4 = 104;
    static constexpr int BrickItemTypeExtraBall5 = 105;

    // Brick effect ranges.
    static constexpr int BrickShieldOpenOdd = 1;
    static constexpr int BrickBombAffectCount = 1;
    static constexpr int BrickBombHVAffectCount = 13;
    static constexpr int BrickBombXAffectCount = 11;
    static constexpr float BrickFanUpAngleRange = 60.0f;  // degrees
    static constexpr int BrickCLaserAffectCount = 1;
    static constexpr int BrickLaserHVAffectCount = 13;
    static constexpr int BrickLaserXAffectCount = 11;

    // Resource path formats.
    static constexpr std::string_view MapData_APathFormat = "MapData/{0}";
    static constexpr std::string_view MapData_BPathFormat = "MapData_B/{0}";
    static constexpr std::string_view InifinityMapDataPathFormat = "InfinityMapData/{0}";

    // Sound ids; the id is the index of the effect in the sound manager.
    static constexpr int AudEffID_UIDefault = 0;
    static constexpr int AudEffID_UICancel = 1;
    static constexpr int AudEffID_BrickDropDown = 2;
    static constexpr int AudEffID_BrickHit = 3;
    static constexpr int AudEffID_ItemLaser = 4;
    static constexpr int AudEffID_BlockWarning = 5;
    static constexpr int AudEffID_BlockBomb = 6;
    static constexpr int AudEffID_UIGameFail = 7;
    static constexpr int AudEffID_UIGameSuccess = 8;
    static constexpr int AudEffID_UIRewardGet = 9;
    static constexpr int AudEffID_ItemBallPlus = 10;
    static constexpr int AudEffID_GameItemAllBlockHPHalf = 11;
    static constexpr int AudEffID_BrickDestroy = 12;
    static constexpr int AudEffID_BrickIron = 13;
    static constexpr int AudEffID_UIResultGetStar = 14;
    static constexpr int AudEffID_GatherBalls = 15;
    static constexpr int AudEffID_Blank = 16;
    static constexpr int AudEffID_UIGameGetStarShort = 17;
    static constexpr int AudEffID_UserRewardGet = 18;
    static constexpr int AudEffID_UIBuy = 19;
    static constexpr int AudEffID_TitleCI = 20;
    static constexpr int AudEffID_UndoAnimClock = 21;
    static constexpr int AudEffID_ItemIronBlock = 22;
    static constexpr int AudEffID_Thunder = 23;
    static constexpr int AudEffID_GetMana = 24;
    static constexpr int AudEffID_AvailableSkill = 25;

    // Enumeration members by exact name (letter case counts); the member 0 for an empty or unknown text.
    static BallReflectType ParseBallReflectType(std::string_view rawData);
    static ShopType ParseShopType(std::string_view rawData);
    static ItemType ParseItemType(std::string_view rawData);
    static GameModeType ParseGameModeType(std::string_view rawData);

    // Fills GridAroundRelativeXY: list r (0..10) holds every offset of the square of half-width r except
    // (0, 0), by X and then Y ascending. Called once by the application object when it wakes.
    static void FillGridAroundRelativeXY();
    // The board's rows back to their unshortened height (ScreenYScaleFactor 1); the game's end does it,
    // so the next game lays its board out from the start.
    static void ResetBoardScale();

    // Takes the deployment's addresses from the build settings; called once by the boot. A value that
    // is empty or not a plain host keeps the current one and is logged.
    static void ApplySettings(const ConstantSettings& s);

private:
    struct Urls {
        std::string ratingGameAndroid, ratingGameIOS, shareGameAndroid, shareGameIOS, moreGameAndroid,
            moreGameIOS, terms, editorServer;
    };
    static Urls& settings();
};
