// Reading the designer tables: each table's asset decoded, indexed by ID and checked for the templates
// and sprites its rows name. A fault is logged and clears TablesLoaded(); the tables that did load stay.
#include <filesystem>
#include <set>

#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/data_manager.hpp"
#include "data/tables/table_assets.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace {

DataManager::TableSource& tableSource() {
    static DataManager::TableSource source;
    return source;
}

int& stageVariantCount() {
    static int count = kStageTableVariantCount;
    return count;
}

// Designer tables are small; anything past this is a broken asset, not a table.
constexpr size_t kMaxTableBytes = 32u << 20;

std::optional<std::vector<uint8_t>> readBakedAsset(const std::string& name) {
    auto text = engine::readAll(assetPath(name), kMaxTableBytes);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

// False when the table cannot be used; `clean` false also when it decoded with repeated keys (each
// logged, the first value kept, as for a repeated row ID).
template <class T>
bool decodeTable(const std::string& name, const std::vector<uint8_t>& bytes, T& out, bool& clean) {
    std::vector<std::string> repeated;
    codec::ReaderLimits limits;
    limits.repeatedKeys = &repeated;
    auto d = codec::decodePlain<T>(bytes, limits);
    if (!d.ok() || !d.value) {
        engine::logError("DataManager: table ", name, " does not decode: ", d.ok() ? "nil" : d.error);
        clean = false;
        return false;
    }
    for (const auto& key : repeated)
        engine::logError("DataManager: table ", name, " repeats key ", key, "; the first is kept");
    if (!repeated.empty()) clean = false;
    // Assigned only on success, so a failed decode leaves the caller's object as it was. The clean
    // flag is only ever lowered, which lets LoadTableInto pass tablesLoaded_ itself and gather
    // faults over several tables.
    out = std::move(*d.value);
    return true;
}

// DataDict by ID in array order; a missing or repeated ID is a broken table.
template <class Row>
bool buildDict(const std::string& name, std::optional<std::vector<std::optional<Row>>>& rows,
               RowDict<Row>& dict) {
    dict.clear();
    // An absent array is not a fault: the dictionary stays empty.
    if (!rows) return true;
    bool ok = true;
    for (auto& row : *rows) {
        if (!row || !row->ID) {
            engine::logError("DataManager: table ", name, " has a row without ID");
            ok = false;
            continue;
        }
        // The dictionary stores addresses of rows inside the array, so the array must not grow or
        // be copied afterwards; moving the whole vector keeps them valid. With IDs a, b, a the
        // entries point to rows 0 and 1, the third row is logged, and the result is false.
        if (!dict.emplace(*row->ID, &*row).second) {
            engine::logError("DataManager: table ", name, " repeats ID ", *row->ID);
            ok = false;
        }
    }
    return ok;
}

std::optional<nlohmann::json> readJsonObject(const codec::Text& text) {
    if (!text) return std::nullopt;
    // The last argument turns off parse exceptions, so bad text comes back as a discarded value.
    // Text such as [1] parses but is not an object and also gives nullopt.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

bool spriteExists(const std::string& name) {
    return std::filesystem::exists(assetPath("sprites/" + name + ".svg"));
}

bool templateExists(const std::string& name) {
    return std::filesystem::exists(assetPath("ui/" + name + ".json"));
}

// Keys (resource paths of the rows, each once, in row order) and the names they resolve to. Names that
// have no file yet are kept and reported in one line per asset.
void fillNames(const std::string& what, const std::vector<std::string>& paths, std::vector<std::string>& keys,
               std::vector<std::string>& values, std::map<std::string, std::string>* dict,
               bool (*exists)(const std::string&)) {
    // Keys and values receive the same path, so each call adds equally to both. The paths a,
    // empty, b, a add just a and b. The lists are appended to, not cleared. Missing files cause a
    // warning only and do not affect TablesLoaded().
    std::set<std::string> seen;
    std::vector<std::string> missing;
    for (const auto& p : paths) {
        if (p.empty() || !seen.insert(p).second) continue;
        keys.push_back(p);
        values.push_back(p);
        if (dict) (*dict)[p] = p;
        if (!exists(p)) missing.push_back(p);
    }
    if (!missing.empty()) {
        std::string list;
        for (size_t i = 0; i < missing.size() && i < 4; ++i)
            list += (i ? ", " : "") + missing[i];
        if (missing.size() > 4) list += ", ...";
        engine::logWarning("DataManager: ", missing.size(), " ", what, " not found yet: ", list);
    }
}

template <class Row, class F>
std::vector<std::string> pathsOf(const std::optional<std::vector<std::optional<Row>>>& rows, F get) {
    std::vector<std::string> out;
    if (rows)
        for (const auto& r : *rows)
            if (r && get(*r)) out.push_back(*get(*r));
    return out;
}

// The sprites a table's rows name by their SpritePath.
template <class Table, class Asset>
void fillSpriteNames(const std::string& what, const Table& t, Asset& a) {
    fillNames(what, pathsOf(t.DataArray, [](const auto& r) { return r.SpritePath; }), a.ViewKeys, a.ViewValues,
              &a.ViewDict, spriteExists);
}

}  // namespace

// The source is read when the tables load, so it has to be set before the manager is created.
void DataManager::SetTableSource(TableSource source) {
    tableSource() = std::move(source);
}

void DataManager::SetStageVariantCountForTests(int count) {
    stageVariantCount() = count;
}

std::optional<std::vector<uint8_t>> DataManager::ReadAsset(const std::string& name) {
    // A source that is set replaces the asset folder entirely: when it returns nothing, the baked
    // file is not tried.
    auto bytes = tableSource() ? tableSource()(name) : readBakedAsset(name);
    if (!bytes) {
        engine::logError("DataManager: table asset ", name, " is missing");
        tablesLoaded_ = false;
    }
    return bytes;
}

template <class Decoded, class Table>
bool DataManager::LoadTableInto(const char* name, RawDataBytesCollection& asset, Table& table) {
    auto bytes = ReadAsset(name);
    if (!bytes) return false;
    asset.Bytes = std::move(*bytes);
    // Decoded into a local first, so a missing or broken asset leaves the table untouched. The
    // result is true even when IDs repeat, and callers then go on to fill their names.
    Decoded decoded;
    if (!decodeTable(name, asset.Bytes, decoded, tablesLoaded_)) return false;
    asset.Bytes.clear();  // decoded once; only the stage variants are decoded again
    asset.Bytes.shrink_to_fit();
    // Only the decoded base part is replaced. Indexing has to follow the move, because DataDict
    // points at the rows in their final place. Tables without a DataDict, such as the game
    // settings, skip it at compile time.
    static_cast<Decoded&>(table) = std::move(decoded);
    if constexpr (requires { table.DataDict; })
        if (!buildDict(name, table.DataArray, table.DataDict)) tablesLoaded_ = false;
    return true;
}

// Each load stands alone: a failure is recorded in tablesLoaded_ and the next table is still read.
void DataManager::LoadTables() {
    LoadBrickTable();
    LoadBrickColorTable();
    LoadBallTable();
    LoadTableInto<GameSettingDataCollection>(kGameSettingTableAsset, RawDataGameSettingCollection,
                                             RawGameSettingDataCollection);
    LoadStageTables();
    LoadInfinityTable();
    LoadMarketTable();
    LoadItemTable();
    LoadTableInto<LocalizationDataCollection>(kLocalizationTableAsset, RawDataLocalizationCollection,
                                              RawLocalizationDataCollection);
    LoadDailyRewardTable();
}

// Bricks, with their brick and map-preview templates.
void DataManager::LoadBrickTable() {
    auto& t = RawBlockDataCollection;
    if (!LoadTableInto<BlockDataCollection>(kBlockTableAsset, RawDataBlockCollection, t)) return;
    auto& a = RawDataBlockCollection;
    fillNames("brick templates", pathsOf(t.DataArray, [](const BlockData& r) { return r.ResourcePath; }),
              a.ViewKeys, a.ViewValues, &a.ViewDict, templateExists);
    fillNames("preview templates", pathsOf(t.DataArray, [](const BlockData& r) { return r.PreviewPath; }),
              a.PreviewKeys, a.PreviewValues, &a.PreviewDict, templateExists);
}

// Brick colours: sprite i of the colour asset goes to group i / 5, band i % 5.
void DataManager::LoadBrickColorTable() {
    auto& t = RawBlockColorDataCollection;
    if (!LoadTableInto<BlockColorDataCollection>(kBlockColorTableAsset, RawDataBlockColorCollection, t)) return;
    auto& a = RawDataBlockColorCollection;
    fillNames("colour sprites", pathsOf(t.DataArray, [](const BlockColorData& r) { return r.PathKey; }),
              a.ViewKeys, a.ViewValues, nullptr, spriteExists);
    const size_t groups = t.GroupIDs ? t.GroupIDs->size() : 0;
    // Cells start as empty names, which is what a group with too few sprites keeps.
    t.SpritesByResPathIdxColorIdx.assign(groups, {});
    if (a.ViewValues.size() > groups * 5)
        engine::logError("DataManager: ", a.ViewValues.size(), " colour sprites for ", groups,
                         " groups; the extra ones are ignored");
    // The position counts distinct, non-empty PathKeys, since fillNames drops repeats; a repeat
    // therefore takes no cell and moves the later sprites forward. The seventh name, i = 6, lands
    // in group 1, band 1. With 2 groups and 12 names, the loop stops at i = 10.
    for (size_t i = 0; i < a.ViewValues.size() && i / 5 < groups; ++i)
        t.SpritesByResPathIdxColorIdx[i / 5][i % 5] = a.ViewValues[i];
}

// Balls: sprites and trail templates.
void DataManager::LoadBallTable() {
    auto& t = RawBallDataCollection;
    if (!LoadTableInto<BallDataCollection>(kBallTableAsset, RawDataBallCollection, t)) return;
    auto& a = RawDataBallCollection;
    fillSpriteNames("ball sprites", t, a);
    fillNames("ball particle templates", pathsOf(t.DataArray, [](const BallData& r) { return r.ParticlePath; }),
              a.ParticleKeys, a.ParticleValues, &a.ParticleDict, templateExists);
}

// Stages: every variant's bytes are kept, variant 0 is decoded now.
void DataManager::LoadStageTables() {
    RawDataStageCollection.clear();
    for (int v = 0; v < stageVariantCount(); ++v) {
        RawDataBytesCollection asset;
        // A missing variant still gets an entry, with no bytes, so that position and variant
        // number stay the same. Selecting it later fails in OnChangeABTestingStageInfo.
        if (auto bytes = ReadAsset(stageTableAsset(v))) asset.Bytes = std::move(*bytes);
        RawDataStageCollection.push_back(std::move(asset));
    }
    if (!OnChangeABTestingStageInfo(0)) tablesLoaded_ = false;
}

// Infinity rows and their turn intervals.
void DataManager::LoadInfinityTable() {
    auto& t = RawInfinityStageDataCollection;
    if (!LoadTableInto<InfinityStageDataCollection>(kInfinityStageTableAsset, RawDataInfinityStageCollection, t))
        return;
    // The tree holds pointers into DataArray, so it is filled after the rows have been moved into
    // the table. A row with TurnMin 1 and TurnMax 10 covers turns 0 to 9. Rows without an ID are
    // included here though DataDict lacks them.
    t.TurnIntervalTree.clear();
    if (t.DataArray)
        for (auto& row : *t.DataArray)
            if (row) t.TurnIntervalTree.add(row->TurnMin - 1, row->TurnMax - 1, &*row);
}

// Market: only the package and subscription rows carry their decoded contents.
void DataManager::LoadMarketTable() {
    auto& t = RawMarketDataCollection;
    if (!LoadTableInto<MarketDataCollection>(kMarketTableAsset, RawDataMarketCollection, t)) return;
    // Looping over pointers changes the table's own arrays; a list of the arrays themselves would
    // fill copies. DataDict points into DataArray, so rows found through it do not get these
    // contents. Unreadable JSON leaves the field empty without a log line.
    for (auto* kind : {&t.PackageTypeArray, &t.SubscriptionTypeArray})
        if (*kind)
            for (auto& row : **kind)
                if (row) row->CustomDataHashtable = readJsonObject(row->CustomData);
}

void DataManager::LoadItemTable() {
    auto& t = RawItemDataCollection;
    if (!LoadTableInto<ItemDataCollection>(kItemTableAsset, RawDataItemCollection, t)) return;
    fillSpriteNames("item sprites", t, RawDataItemCollection);
}

void DataManager::LoadDailyRewardTable() {
    auto& t = RawDailyRewardDataCollection;
    if (!LoadTableInto<DailyRewardDataCollection>(kDailyRewardTableAsset, RawDataDailyRewardCollection, t)) return;
    // Here the rows of DataArray itself are filled, so a lookup through DataDict does see the
    // contents.
    if (t.DataArray)
        for (auto& row : *t.DataArray)
            if (row) row->CustomDataHashtable = readJsonObject(row->CustomData);
}

// Builds the whole replacement first, so each failing return keeps the current table and variant
// number. This is stricter than LoadTableInto: a repeated or missing ID rejects the variant
// instead of only being noted.
bool DataManager::OnChangeABTestingStageInfo(int index) {
    if (index < 0 || index >= static_cast<int>(RawDataStageCollection.size())) {
        engine::logError("DataManager: no stage-table variant ", index);
        return false;
    }
    const auto& bytes = RawDataStageCollection[index].Bytes;
    const std::string name = stageTableAsset(index);
    StageDataCollection decoded;
    // Repeated keys are logged but do not reject the variant, and this flag is not passed on to
    // tablesLoaded_.
    bool clean = true;
    if (bytes.empty() || !decodeTable(name, bytes, decoded, clean)) {
        if (bytes.empty()) engine::logError("DataManager: stage-table variant ", index, " is empty");
        return false;
    }
    StageTable next;
    static_cast<StageDataCollection&>(next) = std::move(decoded);
    if (!buildDict(name, next.DataArray, next.DataDict)) return false;
    // The move carries the row storage along, so the pointers in DataDict stay valid. The previous
    // rows are freed, so a StageData pointer taken before a switch must be fetched again.
    RawStageDataCollection = std::move(next);
    currentStageVariant_ = index;
    return true;
}
