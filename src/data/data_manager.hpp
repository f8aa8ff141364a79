#pragma once
// The process-wide owner of the designer tables and their lookups.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/tables/ball_data.hpp"
#include "data/tables/block_color_data.hpp"
#include "data/tables/block_data.hpp"
#include "data/tables/daily_reward_data.hpp"
#include "data/tables/editor_records.hpp"
#include "data/tables/game_setting_data.hpp"
#include "data/tables/infinity_stage_data.hpp"
#include "data/tables/item_data.hpp"
#include "data/tables/localization_data.hpp"
#include "data/tables/market_data.hpp"
#include "data/tables/stage_data.hpp"
#include "engine/core/interval_tree.hpp"
#include "engine/core/object.hpp"
#include "foundation/localize_text.hpp"

namespace engine {
class SpriteRenderer;
}

// A sprite by its engine name ("ball/basic" -> sprites/ball/basic.svg) and an object template by its
// content-library name ("brick/plain" -> ui/brick/plain.json). Names are kept even when the file is
// missing at load (logged once), so art authored later is picked up without a code change.
using SpriteRef = std::string;
using TemplateRef = std::string;

// Lookups point into the rows of their own table; a table is moved, never copied, so they stay valid.
struct DerivedTableBase {
    DerivedTableBase() = default;
    DerivedTableBase(const DerivedTableBase&) = delete;
    DerivedTableBase& operator=(const DerivedTableBase&) = delete;
    DerivedTableBase(DerivedTableBase&&) = default;
    DerivedTableBase& operator=(DerivedTableBase&&) = default;
};

template <class Row>
using RowDict = std::map<std::string, Row*>;

struct BlockTable : BlockDataCollection, DerivedTableBase {
    RowDict<BlockData> DataDict;
};

struct BlockColorTable : BlockColorDataCollection, DerivedTableBase {
    RowDict<BlockColorData> DataDict;
    // [colour group][health band 0..4]; 0 is full health. Empty names where the asset has no sprite.
    std::vector<std::array<SpriteRef, 5>> SpritesByResPathIdxColorIdx;
};

struct BallTable : BallDataCollection, DerivedTableBase {
    RowDict<BallData> DataDict;
};

struct StageTable : StageDataCollection, DerivedTableBase {
    RowDict<StageData> DataDict;
};

struct InfinityStageTable : InfinityStageDataCollection, DerivedTableBase {
    RowDict<InfinityStageData> DataDict;
    // Rows over the zero-based turns [TurnMin - 1, TurnMax - 1].
    engine::IntervalTree<InfinityStageData*> TurnIntervalTree;
    std::vector<InfinityStageData*> RowsAtTurn(int zeroBasedTurn) const {
        return TurnIntervalTree.query(zeroBasedTurn);
    }
};

struct GameSettingTable : GameSettingDataCollection, DerivedTableBase {};

// CustomDataHashtable is set only on the rows of PackageTypeArray and SubscriptionTypeArray.
struct MarketTable : MarketDataCollection, DerivedTableBase {
    RowDict<MarketData> DataDict;
};

struct ItemTable : ItemDataCollection, DerivedTableBase {
    RowDict<ItemData> DataDict;
};

struct LocalizationTable : LocalizationDataCollection, DerivedTableBase {};

struct DailyRewardTable : DailyRewardDataCollection, DerivedTableBase {
    RowDict<DailyRewardData> DataDict;
};

// The byte assets of the tables: the encoded table, and the names its rows' resource paths stand for.
// Keys and values are matched by position.
struct RawDataBytesCollection {
    std::vector<uint8_t> Bytes;
    std::vector<std::string> ViewKeys;
    std::vector<std::string> ViewValues;
};

struct RawDataBytesSpriteCollection : RawDataBytesCollection {};

struct RawBlockDataBytesCollection : RawDataBytesCollection {
    std::vector<std::string> PreviewKeys;
    std::vector<TemplateRef> PreviewValues;
    std::map<std::string, TemplateRef> ViewDict;     // ResourcePath -> brick template
    std::map<std::string, TemplateRef> PreviewDict;  // PreviewPath -> map-preview template
};

struct RawBallDataBytesCollection : RawDataBytesCollection {
    std::vector<std::string> ParticleKeys;
    std::vector<TemplateRef> ParticleValues;
    std::map<std::string, SpriteRef> ViewDict;        // SpritePath -> ball sprite
    std::map<std::string, TemplateRef> ParticleDict;  // ParticlePath -> particle template
};

struct RawItemDataBytesCollection : RawDataBytesCollection {
    std::vector<std::string> ParticleKeys;
    std::vector<TemplateRef> ParticleValues;
    std::map<std::string, SpriteRef> ViewDict;  // SpritePath -> item sprite
};

class DataManager : public engine::Component {
public:
    // A language's font asset and its ten style slots (8 shadow styles, two unused).
    // FontAsset is an engine font name (engine::Fonts), Materials engine text-style names.
    struct LanguageFontMaterials : LocalizeFontMaterials {
        LanguageNumber Language = 0;
    };

    struct BuildLocalizationFontInfo {
        std::vector<LanguageNumber> Languages;
        std::string FontAssetPath;
        std::string OutputAssetPath;
        std::string ResourceOutputFontAssetPath;
        std::string MaterialPathNameOnly;
        std::string ResourceMaterialPathNameOnly;
        int AtlasWidth = 0;
        int AtlasHeight = 0;
    };
    static const std::vector<BuildLocalizationFontInfo>& TheBuildLocalizationFontInfo();
    static const std::array<std::string, 8>& OrgTMFontMaterialPath();

    // Where the encoded tables come from: the baked asset of a name (see data/tables/table_assets.hpp),
    // or nothing when it is missing. Tests hand in small tables of their own.
    using TableSource = std::function<std::optional<std::vector<uint8_t>>(const std::string& assetName)>;
    static void SetTableSource(TableSource source);  // empty: the build's asset folder
    // Number of stage-table variants the source offers (asset names stageTableAsset(0..n-1)).
    static void SetStageVariantCountForTests(int count);

    // The one the game made (src/game), or none: it never makes itself.
    static DataManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static DataManager* Create();
    static bool IsInstanceNull();
    // The tables are in: the manager decodes them all as it is made.
    static bool IsAsyncLoadCompleted() { return !IsInstanceNull(); }

    // Decoded tables, read by everyone; nothing writes them.
    BlockTable RawBlockDataCollection;
    RawBlockDataBytesCollection RawDataBlockCollection;
    BlockColorTable RawBlockColorDataCollection;
    RawDataBytesSpriteCollection RawDataBlockColorCollection;
    BallTable RawBallDataCollection;
    RawBallDataBytesCollection RawDataBallCollection;
    StageTable RawStageDataCollection;
    std::vector<RawDataBytesCollection> RawDataStageCollection;  // one per stage-table variant
    InfinityStageTable RawInfinityStageDataCollection;
    RawDataBytesCollection RawDataInfinityStageCollection;
    GameSettingTable RawGameSettingDataCollection;
    RawDataBytesCollection RawDataGameSettingCollection;
    MarketTable RawMarketDataCollection;
    RawDataBytesCollection RawDataMarketCollection;
    ItemTable RawItemDataCollection;
    RawItemDataBytesCollection RawDataItemCollection;
    LocalizationTable RawLocalizationDataCollection;
    RawDataBytesCollection RawDataLocalizationCollection;
    DailyRewardTable RawDailyRewardDataCollection;
    RawDataBytesCollection RawDataDailyRewardCollection;

    std::map<LanguageNumber, LanguageFontMaterials> LanguageFontMaterialsDict;
    std::map<std::string, LanguageNumber> TMFontLanguagesDict;  // font asset -> first language

    // False when a table asset was missing or did not decode (logged); the tables that did load stay.
    bool TablesLoaded() const { return tablesLoaded_; }
    int CurrentStageVariant() const { return currentStageVariant_; }

    // Sets the renderer's sprite to the colour cell for health curValue of maxValue (band 0 full .. 4).
    void AssignSpriteWithHP(engine::SpriteRenderer& aSpriteRenderer, int resPathKeyIndex, int curValue,
                            int maxValue) const;
    // The health band AssignSpriteWithHP picks.
    static int SpriteColumnForHP(int curValue, int maxValue);
    // The colour sprite of a group and band; empty when out of range.
    const SpriteRef& SpriteWithHP(int resPathKeyIndex, int curValue, int maxValue) const;

    // Decodes stage-table variant `index` and makes it current; false (logged, current table kept)
    // when the variant does not exist or does not decode.
    bool OnChangeABTestingStageInfo(int index);
    // The player state was loaded: follows its "ABTestingIndex" entry. A variant the tables lack falls
    // back to variant 0 with a warning; the player's data is never touched.
    static void OnUserDataLoaded();
    // Applies a stage variant chosen by the player's data (what OnUserDataLoaded does); nullopt keeps
    // the current variant.
    void ApplyStageVariantFromPlayer(std::optional<int32_t> abTestingIndex);

    // The stage-editor request. Only developer builds send it: elsewhere, and on any failure, the
    // callback gets nullptr (transport, HTTP or refused) or a record with `error` set (unreadable body).
    static void etorRequest(const std::string& rest, const nlohmann::json& jsonObject,
                            std::function<void(const KalmorEditor::ResponseData*)> onComplete);
    // Developer builds are those without NDEBUG (release builds define it).
    static bool EditorRequestsEnabled();
    // nullopt: the build's own choice.
    static void SetEditorRequestsEnabledForTests(std::optional<bool> enabled);
    // Empty: the stage-editor server of the settings.
    static void SetEditorBaseUrlForTests(std::string url);

    // Starts the 14 x 9 font and style loads through the font loader; the dictionaries fill as they
    // complete over the next frames.
    void InitFonts();

    void awake() override;
    void onDestroy() override;

private:
    // Every table in turn (data_manager_tables.cpp).
    void LoadTables();
    void LoadBrickTable();
    void LoadBrickColorTable();
    void LoadBallTable();
    void LoadStageTables();
    void LoadInfinityTable();
    void LoadMarketTable();
    void LoadItemTable();
    void LoadDailyRewardTable();
    // Reads and decodes one table asset into `table` and indexes its rows when it keeps them by ID;
    // false (logged) when the asset is missing or does not decode. A repeated or missing ID only
    // clears tablesLoaded_.
    template <class Decoded, class Table>
    bool LoadTableInto(const char* name, RawDataBytesCollection& asset, Table& table);
    std::optional<std::vector<uint8_t>> ReadAsset(const std::string& name);

    bool tablesLoaded_ = true;
    bool registered_ = false;
    int currentStageVariant_ = -1;
    uint64_t userDataToken_ = 0;
};
