// Bakes the designer tables, texts and maps (readable JSON) into the byte assets the game loads:
// MessagePack tables under tables/ and stage maps in the LZ4 form under MapData/, MapData_B/ and
// InfinityMapData/. Any data error stops the bake with the file, the row and the reason.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "data/codec/serializer.hpp"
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
#include "data/tables/table_assets.hpp"
#include "bake_texts.hpp"
#include "json_record.hpp"

namespace fs = std::filesystem;

namespace {

// Map width in cells. readMap demands exactly this many tokens in a row, and bakeBricks lets no
// brick be wider.
constexpr int kColumns = 11;
constexpr int kColorsPerGroup = 5;

// Folders taken from the command line. assets and out are required; an empty generated makes
// loadRows and readMaps use the assets alone.
struct Paths {
    fs::path assets;
    fs::path generated;  // may be empty
    fs::path out;
};

template <class T>
using Rows = std::vector<std::optional<T>>;

// Names a row in error messages by index and ID: row 3 with ID BLK004 gives "3 (BLK004)", and a
// row whose ID is missing gives just "3".
std::string rowName(size_t i, const codec::Text& id) {
    return id ? engine::cat(i, " (", *id, ")") : std::to_string(i);
}

// Rows of a table file, followed by the rows of its generated part when there is one.
struct RowSource {
    Json row;
    Where where;
};

// Joins the rows of both folders into one list, assets first. Each row keeps its file and its
// index within that file, so an error in a generated row points to the generated file and not to a
// position in the joined list.
std::vector<RowSource> loadRows(const Paths& p, const std::string& name, bool withGenerated) {
    std::vector<RowSource> rows;
    std::vector<fs::path> files{p.assets / "tables" / name};
    if (withGenerated && !p.generated.empty()) files.push_back(p.generated / "tables" / name);
    for (const auto& f : files) {
        // Only the generated part may be absent. A missing file under assets goes on to loadJson.
        if (withGenerated && f != files[0] && !fs::exists(f)) continue;
        Json j = loadJson(f.string());
        if (!j.is_array()) Where{f.string(), ""}.fail("must hold an array of rows");
        for (size_t i = 0; i < j.size(); ++i)
            rows.push_back({j[i], Where{f.string(), std::to_string(i)}});
    }
    return rows;
}

// Turns source rows into records, one for one, so rows[i] comes from src[i]; callers that go back
// to the source row rely on this. The computed set names the fields that the bake fills in itself.
// IDs must be present and unique over the joined list, generated rows included.
template <class T>
Rows<T> readRows(const std::vector<RowSource>& src, const std::set<std::string>& computed = {"DataIndex"}) {
    Rows<T> rows;
    std::set<std::string> ids;
    for (size_t i = 0; i < src.size(); ++i) {
        T r;
        recordFromJson(src[i].row, r, src[i].where, computed);
        // The index counts over the joined list: with 150 rows in assets, the first generated row
        // gets 150.
        r.DataIndex = int32_t(i);
        Where w = src[i].where.at(rowName(i, r.ID));
        if (!r.ID || r.ID->empty()) w.fail("ID is missing");
        if (!ids.insert(*r.ID).second) w.fail(engine::cat("ID ", *r.ID, " occurs twice"));
        rows.push_back(std::move(r));
    }
    return rows;
}

// Linear search that returns null when no row has the ID; a row without an ID matches nothing. The
// pointer leads into rows, so it must not be kept after the vector changes or is moved away.
template <class T>
const T* findRow(const Rows<T>& rows, const std::string& id) {
    for (const auto& r : rows)
        if (r && r->ID == id) return &*r;
    return nullptr;
}

// Stops the bake when a row the game asks for by ID is gone. Later checks dereference findRow for
// these IDs without a null test, so this call has to stay ahead of them.
template <class T>
void requireIDs(const Rows<T>& rows, const std::string& file, std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        if (!findRow(rows, id)) throw BakeError(file, "", engine::cat("the game needs a row with ID ", id));
}

// Leaves a file with equal content untouched, which keeps its modification time and spares steps
// that depend on it. The inner scope closes the old file before it is replaced.
void writeIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::vector<uint8_t> have((std::istreambuf_iterator<char>(old)),
                                      std::istreambuf_iterator<char>());
            if (have == bytes) return;
        }
    }
    // The new bytes go to a neighbour file that is then renamed over the target. A bake that stops
    // halfway through writing leaves the previous asset whole, and the shared folder keeps the
    // rename within one file system.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) throw BakeError(tmp.string(), "", "cannot be written");
    }
    fs::rename(tmp, path);
}

// Encodes a whole collection and stores it under its asset name. The bytes are decoded again
// before they reach the disk, so a table the decoder rejects ends the bake with the old asset
// still in place.
template <class C>
void writeTable(const Paths& p, const std::string& name, const C& collection) {
    std::vector<uint8_t> bytes = codec::encodePlain(collection);
    // The game must read back exactly what was baked.
    codec::ReaderLimits strict;
    strict.rejectDuplicateKeys = true;
    if (!codec::decodePlain<C>(bytes, strict).ok()) throw BakeError(name, "", "does not decode after baking");
    writeIfChanged(p.out / name, bytes);
}

// A reward bundle: a JSON object of "gold" or item IDs to positive integers, stored as compact text.
codec::Text bundleText(const Json& row, const Rows<ItemData>& items, const Where& w, bool required) {
    // Reads from the source row, not from the record, because the member is an object in the file
    // and a text in the table. Missing and null count as the same: an error when the bundle is
    // required, otherwise no value.
    auto it = row.find("CustomData");
    if (it == row.end() || it->is_null()) {
        if (required) w.fail("CustomData must hold the reward bundle");
        return std::nullopt;
    }
    if (!it->is_object() || it->empty()) w.fail("CustomData must be a non-empty object");
    for (const auto& [k, v] : it->items()) {
        // "gold" needs no table row. Any other key must both begin with ITM and exist in the item
        // table, so items have to be baked before the market and the daily rewards.
        if (k != "gold" && !(k.starts_with("ITM") && findRow(items, k)))
            w.fail(
                engine::cat("CustomData names ", k, ", which is neither gold nor an item of the item table"));
        // The type is tested first, so 1.5 or "3" is refused before get is called. The upper bound
        // keeps a quantity within a signed 32-bit number.
        if (!v.is_number_integer() || v.get<int64_t>() <= 0 || v.get<int64_t>() > INT32_MAX)
            w.fail(engine::cat("CustomData quantity of ", k, " must be a positive integer"));
    }
    return it->dump();
}

// Works on its own copy of the row. The caller keeps the original, from which bundleText later
// takes the object that is dropped here.
Json withoutCustomData(Json row) {
    row.erase("CustomData");
    return row;
}

// ---- bricks ----

bool validItemNumber(int v) {
    return (v >= 0 && v <= 13) || (v >= 101 && v <= 105);
}

// Reads the brick table and checks it against what play and the maps assume. colorGroups is the
// number of groups from bakeColors, which must therefore run first.
Rows<BlockData> bakeBricks(const Paths& p, size_t colorGroups) {
    std::string file = (p.assets / "tables/bricks.json").string();
    Rows<BlockData> rows = readRows<BlockData>(loadRows(p, "bricks.json", false));
    requireIDs(rows, file,
               {"BLK001", "BLK029", "BLK030", "BLK032", "BLK033", "BLK044", "BLK045", "BLK048", "BLK049"});
    for (size_t i = 0; i < rows.size(); ++i) {
        const BlockData& b = *rows[i];
        Where w{file, rowName(i, b.ID)};
        // Width is the tens part and height the last digit: 11 is one cell, 32 is three wide and
        // two high, 110 is eleven wide but fails for its height of 0. The height can thus be at
        // most 9.
        int width = b.BigTypeInt / 10, height = b.BigTypeInt % 10;
        if (width < 1 || width > kColumns || height < 1)
            w.fail("BigTypeInt must be width * 10 + height, each at least 1");
        if (!validItemNumber(b.ItemTypeInt)) w.fail(engine::cat("unknown ItemTypeInt ", b.ItemTypeInt));
        if (b.ActionTypeInt < 0 || b.ActionTypeInt > 13)
            w.fail(engine::cat("unknown ActionTypeInt ", b.ActionTypeInt));
        if (b.ItemTypeInt != 0 && b.ActionTypeInt != 0)
            w.fail("a brick is an item or has an action, not both");
        if (b.ColorGroupKeyIndex < 0 || size_t(b.ColorGroupKeyIndex) >= colorGroups)
            w.fail(engine::cat("ColorGroupKeyIndex ", b.ColorGroupKeyIndex, " names no colour group"));
        if (!b.ResourcePath || !b.PreviewPath) w.fail("ResourcePath and PreviewPath are needed");
    }
    // requireIDs has already proved that the table is not empty, so row 0 exists. readMap gives
    // BLK001 to cells that hold only a health, which is why it must be a plain single cell.
    const BlockData& plain = *rows[0];
    if (plain.ID != "BLK001" || plain.ItemTypeInt != 0 || plain.ActionTypeInt != 0 || plain.BigTypeInt != 11)
        throw BakeError(file, "0", "the first row must be the plain one-cell brick BLK001");
    struct Need {
        const char* id;
        int item, action;
    };
    // Ties certain IDs to their item and action numbers, so that editing the table cannot turn one
    // of these bricks into another kind unnoticed.
    for (Need n :
         {Need{"BLK044", 0, 12}, Need{"BLK045", 0, 13}, Need{"BLK048", 11, 0}, Need{"BLK049", 12, 0}}) {
        const BlockData* b = findRow(rows, n.id);
        if (b->ItemTypeInt != n.item || b->ActionTypeInt != n.action)
            throw BakeError(file, n.id,
                            engine::cat("must have ItemTypeInt ", n.item, " and ActionTypeInt ", n.action));
    }
    for (const char* id : {"BLK029", "BLK030", "BLK032", "BLK033"}) {
        const BlockData* b = findRow(rows, id);
        if (b->ItemTypeInt == 0 || b->BigTypeInt != 11)
            throw BakeError(file, id, "the random-laser bricks must be one-cell items");
    }
    return rows;
}

// ---- brick colours ----

BlockColorDataCollection bakeColors(const Paths& p) {
    std::string file = (p.assets / "tables/brick_colors.json").string();
    Json j = loadJson(file);
    if (!j.is_array()) Where{file, ""}.fail("must hold an array of colour groups");
    BlockColorDataCollection c;
    // All colours go into one flat array, group after group. Since each group has exactly five,
    // colour k of group g sits at g * 5 + k: colour 3 of group 2 has DataIndex 13.
    c.DataArray.emplace();
    c.GroupIDs.emplace();
    // Group IDs and colour IDs share this set, so a colour may not reuse the name of a group
    // either.
    std::set<std::string> ids;
    for (size_t g = 0; g < j.size(); ++g) {
        Where w{file, std::to_string(g)};
        const Json& group = j[g];
        if (!group.is_object() || !group.contains("GroupID") || !group["GroupID"].is_string())
            w.fail("a colour group needs a GroupID");
        std::string gid = group["GroupID"];
        if (!ids.insert(gid).second) w.fail(engine::cat("ID ", gid, " occurs twice"));
        // Members whose names begin with an underscore pass unchecked and are not read, which
        // leaves room for notes in the JSON. Any other unknown name is an error, so a misspelt
        // member cannot be silently ignored.
        for (const auto& [k, v] : group.items())
            if (k != "GroupID" && k != "Colors" && !k.starts_with("_"))
                w.fail(engine::cat("unknown member ", k));
        if (!group.contains("Colors") || !group["Colors"].is_array() ||
            group["Colors"].size() != kColorsPerGroup)
            w.fail("a colour group needs exactly 5 colours, full health first");
        c.GroupIDs->push_back(gid);
        for (size_t k = 0; k < kColorsPerGroup; ++k) {
            BlockColorData row;
            Where wc = w.at(engine::cat(g, " colour ", k));
            recordFromJson(group["Colors"][k], row, wc, {"DataIndex", "ResPathDataIndex", "ColorDataIndex"});
            // Taken from the array size before the push, so it equals the position the row is
            // about to get.
            row.DataIndex = int32_t(c.DataArray->size());
            row.ResPathDataIndex = int32_t(g);
            row.ColorDataIndex = int32_t(k);
            if (!row.ID || !ids.insert(*row.ID).second) wc.fail("colour ID missing or used twice");
            if (!row.PathKey || !row.SpritePath) wc.fail("PathKey and SpritePath are needed");
            c.DataArray->push_back(row);
        }
    }
    if (c.GroupIDs->empty()) Where{file, ""}.fail("needs at least one colour group");
    return c;
}

// ---- items, market, daily rewards ----

ItemDataCollection bakeItems(const Paths& p) {
    std::string file = (p.assets / "tables/items.json").string();
    Rows<ItemData> rows =
        readRows<ItemData>(loadRows(p, "items.json", false),
                           {"DataIndex", "InventoryDataIndex", "OneTimeDataIndex", "ADDataIndex"});
    requireIDs(rows, file, {"ITM001", "ITM002", "ITM003", "ITM004", "ITM005", "ITM007"});
    ItemDataCollection c;
    c.InventoryArray.emplace();
    c.OneTimeArray.emplace();
    c.ADArray.emplace();
    for (auto& r : rows) {
        // An item belongs to one kind only. The indexes of the other two kinds stay at -1, and the
        // one chosen below becomes its position in the array of its kind.
        r->InventoryDataIndex = r->OneTimeDataIndex = r->ADDataIndex = -1;
        auto& kind = r->TheItemType == ItemType::Inventory ? *c.InventoryArray
                     : r->TheItemType == ItemType::OneTime ? *c.OneTimeArray
                                                           : *c.ADArray;
        // Both selections test the type in the same order, so the array and the index field always
        // belong together; a type that is neither Inventory nor OneTime lands in the AD array. A
        // new kind must be added to both.
        int32_t& index = r->TheItemType == ItemType::Inventory ? r->InventoryDataIndex
                         : r->TheItemType == ItemType::OneTime ? r->OneTimeDataIndex
                                                               : r->ADDataIndex;
        index = int32_t(kind.size());
        if (r->Price <= 0) Where{file, rowName(size_t(r->DataIndex), r->ID)}.fail("Price must be positive");
        kind.push_back(r);
    }
    // The kind arrays are copies; set their indexes on the copies as well.
    for (auto* kind : {&*c.InventoryArray, &*c.OneTimeArray, &*c.ADArray})
        for (auto& k : *kind)
            k = *findRow(rows, *k->ID);
    for (const char* id : {"ITM001", "ITM002", "ITM003", "ITM004"}) {
        const ItemData* it = findRow(rows, id);
        // The number in the ID sets the required place: "ITM003" gives 3 after its three letters,
        // so its InventoryDataIndex must be 2.
        if (it->TheItemType != ItemType::Inventory || it->InventoryDataIndex != std::stoi(id + 3) - 1)
            throw BakeError(file, id, "the four game items must be the first four inventory items, in order");
    }
    c.DataArray = std::move(rows);
    return c;
}

MarketDataCollection bakeMarket(const Paths& p, const Rows<ItemData>& items) {
    std::string file = (p.assets / "tables/market.json").string();
    auto src = loadRows(p, "market.json", false);
    // The reader gets rows without CustomData while src keeps the full ones. Both lists have the
    // same order, so src[i] still supplies the bundle and the error position for rows[i].
    std::vector<RowSource> plain;
    for (const auto& s : src)
        plain.push_back({withoutCustomData(s.row), s.where});
    Rows<MarketData> rows =
        readRows<MarketData>(plain, {"DataIndex", "GoldDataIndex", "PackageDataIndex", "NoADDataIndex",
                                     "SubscriptionDataIndex", "CustomData"});
    requireIDs(rows, file, {"SHOP09", "SHOP10", "SHOP11", "SHOP12", "SHOP13"});
    MarketDataCollection c;
    c.GoldTypeArray.emplace();
    c.PackageTypeArray.emplace();
    c.NoADTypeArray.emplace();
    c.SubscriptionTypeArray.emplace();
    for (size_t i = 0; i < rows.size(); ++i) {
        MarketData& r = *rows[i];
        Where w{file, rowName(i, r.ID)};
        bool bundled = r.RewardType == ShopType::Pack || r.RewardType == ShopType::Sub;
        r.CustomData = bundleText(src[i].row, items, w, bundled);
        // Marks the row as belonging to no kind; the switch below then picks the one index that
        // gets a real position.
        r.GoldDataIndex = r.PackageDataIndex = r.NoADDataIndex = r.SubscriptionDataIndex = -1;
        if (r.CostType != ShopType::Cash && r.CostType != ShopType::Ad) w.fail("CostType must be Cash or Ad");
        // A product paid by watching an ad is let through without a price.
        if (r.CostType == ShopType::Cash && r.CostQuantity <= 0)
            w.fail("a product sold for money needs a price");
        // Both pointers are set in each accepted case, and the default case ends the bake, so they
        // are not null when used after the switch.
        std::vector<std::optional<MarketData>>* kind = nullptr;
        int32_t* index = nullptr;
        switch (r.RewardType) {
            case ShopType::Gold:
                kind = &*c.GoldTypeArray, index = &r.GoldDataIndex;
                if (r.RewardQuantity <= 0) w.fail("a gold product needs a RewardQuantity");
                break;
            case ShopType::Pack:
                kind = &*c.PackageTypeArray, index = &r.PackageDataIndex;
                break;
            case ShopType::NOAD:
                kind = &*c.NoADTypeArray, index = &r.NoADDataIndex;
                break;
            case ShopType::Sub:
                kind = &*c.SubscriptionTypeArray, index = &r.SubscriptionDataIndex;
                if (r.RewardQuantity <= 0) w.fail("a subscription needs its period in days as RewardQuantity");
                break;
            default:
                w.fail("RewardType must be Gold, Pack, NOAD or Sub");
        }
        *index = int32_t(kind->size());
        // An empty slot that serves only to count. Its position is the index just given, so the
        // next product of this kind gets the following number.
        kind->push_back(std::nullopt);
    }
    // The placeholders go and the finished rows take their place. The loop below walks the rows in
    // the same order as the first one, so the third gold product, with GoldDataIndex 2, lands at
    // position 2.
    for (auto* kind : {&*c.GoldTypeArray, &*c.PackageTypeArray, &*c.NoADTypeArray, &*c.SubscriptionTypeArray})
        kind->clear();
    for (const auto& r : rows) {
        switch (r->RewardType) {
            case ShopType::Gold:
                c.GoldTypeArray->push_back(r);
                break;
            case ShopType::Pack:
                c.PackageTypeArray->push_back(r);
                break;
            case ShopType::NOAD:
                c.NoADTypeArray->push_back(r);
                break;
            // The first loop has refused every other type, so only subscriptions reach the
            // default.
            default:
                c.SubscriptionTypeArray->push_back(r);
                break;
        }
    }
    struct Need {
        const char* id;
        ShopType reward;
    };
    for (Need n :
         {Need{"SHOP09", ShopType::NOAD}, Need{"SHOP10", ShopType::Pack}, Need{"SHOP11", ShopType::Sub},
          Need{"SHOP12", ShopType::Sub}, Need{"SHOP13", ShopType::Sub}}) {
        // requireIDs above has proved that these rows exist, hence no null test.
        const MarketData* m = findRow(rows, n.id);
        if (m->RewardType != n.reward || m->CostType != ShopType::Cash)
            throw BakeError(file, n.id, "has the wrong RewardType or is not sold for money");
    }
    c.DataArray = std::move(rows);
    return c;
}

DailyRewardDataCollection bakeDailyRewards(const Paths& p, const Rows<ItemData>& items) {
    std::string file = (p.assets / "tables/daily_rewards.json").string();
    auto src = loadRows(p, "daily_rewards.json", false);
    // As with the market, the bundle is an object in the file but a text in the record, so it is
    // taken out before reading and filled in afterwards.
    std::vector<RowSource> plain;
    for (const auto& s : src)
        plain.push_back({withoutCustomData(s.row), s.where});
    Rows<DailyRewardData> rows = readRows<DailyRewardData>(plain, {"DataIndex", "CustomData"});
    if (rows.size() != 7) throw BakeError(file, "", "the daily reward needs exactly seven days");
    // Each day must have a bundle, so an absent CustomData is an error here, unlike for market
    // products that are neither packs nor subscriptions.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->CustomData = bundleText(src[i].row, items, src[i].where.at(rowName(i, rows[i]->ID)), true);
    DailyRewardDataCollection c;
    c.DataArray = std::move(rows);
    return c;
}

// ---- maps ----

struct MapSet {
    std::map<std::string, StageMapData> maps;  // by name
    // Has the same keys as maps. It lets errors about duplicate or unused maps name the file to
    // edit.
    std::map<std::string, std::string> files;  // name to source file
};

// Splits at any run of whitespace, so the cells of a map row can be lined up in columns with extra
// blanks.
std::vector<std::string> splitTokens(const std::string& line) {
    std::istringstream s(line);
    std::vector<std::string> out;
    for (std::string t; s >> t;)
        out.push_back(t);
    return out;
}

// A map file: {"ColorGroup": n, "Rows": ["11 cells", ...]}, top row first. A cell is "." (empty),
// "+" (covered by a larger brick to its lower left), a health for the plain brick ("12"), a brick ID
// ("BLK013"), or both ("BLK010:12").
StageMapData readMap(const fs::path& path, const Rows<BlockData>& bricks, size_t colorGroups, bool infinity) {
    std::string file = path.string();
    Json j = loadJson(file);
    Where top{file, ""};
    if (!j.is_object() || !j.contains("Rows") || !j["Rows"].is_array() || j["Rows"].empty())
        top.fail("a map needs a non-empty Rows array");
    for (const auto& [k, v] : j.items())
        if (k != "Rows" && k != "ColorGroup" && !k.starts_with("_"))
            top.fail(engine::cat("unknown member ", k));
    int32_t colorGroup = 0;
    if (j.contains("ColorGroup")) {
        // The type is tested before the value is read, and a negative number is refused before the
        // cast to size_t would turn it into a huge one.
        if (!j["ColorGroup"].is_number_integer() || j["ColorGroup"].get<int64_t>() < 0 ||
            size_t(j["ColorGroup"].get<int64_t>()) >= colorGroups)
            top.fail("ColorGroup names no colour group");
        colorGroup = j["ColorGroup"].get<int32_t>();
    }
    const Json& lines = j["Rows"];
    int rows = int(lines.size());
    if (infinity && rows < 2) top.fail("an infinity map needs at least 2 rows");
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(rows));
    for (int li = 0; li < rows; ++li) {
        int row = rows - 1 - li;
        Where w{file, engine::cat("line ", li + 1, " (map row ", row, ")")};
        if (!lines[li].is_string()) w.fail("a map row must be a string of cells");
        cells[size_t(row)] = splitTokens(lines[li].get<std::string>());
        if (cells[size_t(row)].size() != kColumns)
            w.fail(
                engine::cat("a map row must be ", kColumns, " cells wide, not ", cells[size_t(row)].size()));
    }
    StageMapData m;
    m.StageID = path.stem().string();
    m.ColorGroupDataIndex = colorGroup;
    m.TheBlockDatas.emplace(kColumns, rows);
    // Indexed by column, then row, the reverse of cells. It records which cells a larger brick
    // really reaches, for the check on stray + marks after the main loop.
    std::vector<std::vector<bool>> covered(kColumns, std::vector<bool>(size_t(rows)));
    int warpEnter = 0, warpExit = 0;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const std::string& t = cells[size_t(row)][size_t(col)];
            Where w{file, engine::cat("line ", rows - row, " cell ", col + 1)};
            if (t == "." || t == "+") continue;
            // Defaults for the parts a token leaves out: "12" is BLK001 with health 12, "BLK013"
            // has health 1, and "BLK010:12" sets both. Without a colon, substr takes the whole
            // token as the ID.
            std::string id = "BLK001";
            std::string hp = "1";
            if (std::isdigit(static_cast<unsigned char>(t[0]))) {
                hp = t;
            } else {
                auto colon = t.find(':');
                id = t.substr(0, colon);
                if (colon != std::string::npos) hp = t.substr(colon + 1);
            }
            const BlockData* b = findRow(bricks, id);
            if (!b) w.fail(engine::cat("brick ", id, " is not in the brick table"));
            // The length limit comes before stoi and keeps it from overflowing: 99999 is the
            // largest health accepted. An empty health, as in "BLK010:", fails here as well.
            if (hp.empty() || hp.size() > 5 || !std::all_of(hp.begin(), hp.end(), ::isdigit) ||
                std::stoi(hp) < 1)
                w.fail(engine::cat("health \"", hp, "\" must be a whole number of at least 1"));
            int health = std::stoi(hp);
            if (infinity && health > 2) w.fail("infinity cells carry health 1, or 2 for double health");
            if (b->ItemTypeInt == 5) ++warpEnter;
            if (b->ItemTypeInt == 6) ++warpExit;
            int width = b->BigTypeInt / 10, height = b->BigTypeInt % 10;
            // Must come before the loop below, which reads the covered cells without a range
            // check. A brick two cells wide fits at column 9 (9 + 2 = 11) but not at column 10.
            if (col + width > kColumns || row + height > rows)
                w.fail(engine::cat(id, " does not fit on the map here"));
            // The brick is stored once, at its lower left cell, and reaches right and up from
            // there. The other cells must be written as + so that the text shows the space taken
            // and no second brick can start there.
            for (int dx = 0; dx < width; ++dx) {
                for (int dy = 0; dy < height; ++dy) {
                    if (dx == 0 && dy == 0) continue;
                    if (cells[size_t(row + dy)][size_t(col + dx)] != "+")
                        w.fail(engine::cat("the cells covered by ", id, " must be marked +"));
                    covered[size_t(col + dx)][size_t(row + dy)] = true;
                }
            }
            StageMapBlockData c;
            c.DataID = id;
            // Counts cells row by row from the bottom left: column 3 of row 2 gives 2 * 11 + 3 =
            // 25. The number depends on the place alone, so adding a brick elsewhere does not
            // change it.
            c.DataObjectIndex = row * kColumns + col;
            c.HorzIndex = col;
            c.VertIndex = row;
            c.HealthPoint = health;
            c.BigAnchor = b->BigTypeInt != 11;
            m.TheBlockDatas->at(col, row) = c;
        }
    }
    // The reverse check: each + must have been reached by some brick. It needs a loop of its own
    // because covered is complete only once all bricks have been placed.
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < kColumns; ++col)
            if (cells[size_t(row)][size_t(col)] == "+" && !covered[size_t(col)][size_t(row)])
                Where{file, engine::cat("line ", rows - row, " cell ", col + 1)}.fail(
                    "+ marks a cell that no larger brick covers");
    if (infinity && (warpEnter || warpExit)) top.fail("infinity maps hold no warp bricks");
    // Leaves exactly two cases: no warp bricks at all, or one of each. A lone entry fails because
    // the counts differ, and two pairs fail because each count is above 1.
    if (warpEnter > 1 || warpExit > 1 || warpEnter != warpExit)
        top.fail("a map holds one warp entry and one warp exit, or neither");
    return m;
}

MapSet readMaps(const Paths& p, const std::string& sub, const Rows<BlockData>& bricks, size_t groups,
                bool infinity) {
    MapSet set;
    // Both folders feed one set of names. Unlike table rows, where the generated ones come after
    // the others, a generated map may not share a name with one from assets.
    std::vector<fs::path> dirs{p.assets / "maps" / sub};
    if (!p.generated.empty()) dirs.push_back(p.generated / "maps" / sub);
    for (const auto& dir : dirs) {
        // A missing folder counts as an empty one. If that leaves a stage without its map,
        // bakeStages reports it.
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // A directory is listed in no fixed order. Sorting makes the bake stop at the same file
        // each time when several maps have errors.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string name = f.stem().string();
            if (set.files.contains(name))
                throw BakeError(f.string(), "", engine::cat("map ", name, " is also in ", set.files[name]));
            set.maps[name] = readMap(f, bricks, groups, infinity);
            set.files[name] = f.string();
        }
    }
    return set;
}

// Writes every map and removes maps of earlier bakes that no longer exist.
void writeMaps(const Paths& p, const std::string& folder, const MapSet& set) {
    // Needed even for a set without maps, since the loop over the folder below would throw if it
    // did not exist.
    fs::create_directories(p.out / folder);
    for (const auto& [name, map] : set.maps)
        writeIfChanged(p.out / folder / name, codec::encodeLz4(map));
    // Map assets are named by the bare stem without an extension, so the whole file name is
    // compared. Temporary files left by an interrupted write match no map and are removed too.
    for (const auto& e : fs::directory_iterator(p.out / folder))
        if (!set.maps.contains(e.path().filename().string())) fs::remove(e.path());
}

// Every brick kind must show up in the stages of a variant, apart from those only the game places.
void requireEveryBrick(const Rows<BlockData>& bricks, const StageDataCollection& stages, const MapSet& maps,
                       const MapSet& fallback, const std::string& variant) {
    std::set<std::string> seen;
    for (const auto& s : *stages.DataArray) {
        // The same choice as in bakeStages: the variant's own map wins and the fallback serves the
        // rest. The at call below relies on bakeStages having found the map in one of the two
        // sets.
        const MapSet& from = maps.maps.contains(*s->MapFilePath) ? maps : fallback;
        for (const auto& c : from.maps.at(*s->MapFilePath).TheBlockDatas->Cells)
            if (c) seen.insert(*c->DataID);
    }
    for (const auto& b : bricks) {
        if (b->ID == "BLK048" || b->ID == "BLK049") continue;  // the coin and mana chains place these
        if (!seen.contains(*b->ID))
            throw BakeError(engine::cat("stages_", variant, ".json"), "",
                            engine::cat("no stage shows brick ", *b->ID));
    }
}

// ---- stages ----

StageDataCollection bakeStages(const Paths& p, const std::string& variant, const MapSet& maps,
                               const MapSet& fallback, std::set<std::string>& used) {
    std::string name = "stages_" + variant + ".json";
    // Stages are read with their generated part, so the minimum of 200 applies to both lists
    // together.
    auto src = loadRows(p, name, true);
    Rows<StageData> rows = readRows<StageData>(src);
    if (rows.size() < 200)
        throw BakeError(src.empty() ? name : src.back().where.file, "", "needs at least 200 stages");
    for (size_t i = 0; i < rows.size(); ++i) {
        const StageData& s = *rows[i];
        Where w = src[i].where.at(rowName(i, s.ID));
        if (s.BallCount <= 0) w.fail("BallCount must be positive");
        // Equal scores are allowed, in which case the third star comes with the second.
        if (!(s.Star2Score > 0 && s.Star2Score <= s.Star3Score)) w.fail("needs 0 < Star2Score <= Star3Score");
        if (!s.MapFilePath) w.fail("MapFilePath is missing");
        if (!maps.maps.contains(*s.MapFilePath) && !fallback.maps.contains(*s.MapFilePath))
            w.fail(engine::cat("map ", *s.MapFilePath, " does not exist"));
        // Collects map names for the search for unused maps in run; several stages may share one
        // map.
        used.insert(*s.MapFilePath);
    }
    StageDataCollection c;
    c.DataArray = std::move(rows);
    return c;
}

InfinityStageDataCollection bakeInfinity(const Paths& p, const MapSet& maps) {
    auto src = loadRows(p, "infinity.json", true);
    Rows<InfinityStageData> rows = readRows<InfinityStageData>(src);
    if (rows.empty()) throw BakeError("infinity.json", "", "needs at least one infinity row");
    // The rows must cover the turns from 1 on without gap or overlap. After a row for turns 1 to
    // 10, the next one has to begin at 11.
    int32_t next = 1;
    std::set<std::string> used;
    for (size_t i = 0; i < rows.size(); ++i) {
        const InfinityStageData& r = *rows[i];
        Where w = src[i].where.at(rowName(i, r.ID));
        if (r.TurnMin != next)
            w.fail(engine::cat("TurnMin must be ", next, ", right after the previous row"));
        if (r.TurnMax < r.TurnMin) w.fail("TurnMax must not be below TurnMin");
        if (!r.MapFilePath || !maps.maps.contains(*r.MapFilePath)) w.fail("its map does not exist");
        // Length2 is the number of map rows, the second size that readMap gives to the grid.
        int rowsInMap = maps.maps.at(*r.MapFilePath).TheBlockDatas->Length2;
        // Each turn uses up one map row, so a row for turns 11 to 20 needs a map with at least 10
        // rows. Spare rows are allowed.
        if (r.TurnMax - r.TurnMin + 1 > rowsInMap)
            w.fail(engine::cat("serves ", r.TurnMax - r.TurnMin + 1, " turns but its map has only ",
                               rowsInMap, " rows"));
        used.insert(*r.MapFilePath);
        // Adding 1 to the largest 32-bit value would overflow, so it stays as it is.
        next = r.TurnMax == INT32_MAX ? INT32_MAX : r.TurnMax + 1;
    }
    for (const auto& [name, file] : maps.files)
        if (!used.contains(name)) throw BakeError(file, "", "no infinity row uses this map");
    InfinityStageDataCollection c;
    c.DataArray = std::move(rows);
    return c;
}

// Reads and checks all sources before the first asset is written, so an error in the data leaves
// the previous output complete. The order follows the needs: bricks need the number of colour
// groups, bundles need the items, maps need the bricks, and stages need the maps.
void run(const Paths& p) {
    BlockColorDataCollection colors = bakeColors(p);
    size_t groups = colors.GroupIDs->size();
    Rows<BlockData> bricks = bakeBricks(p, groups);

    BallDataCollection balls;
    {
        std::string file = (p.assets / "tables/balls.json").string();
        balls.DataArray = readRows<BallData>(loadRows(p, "balls.json", false));
        requireIDs(*balls.DataArray, file, {"BAL001"});
        for (const auto& b : *balls.DataArray) {
            Where w{file, rowName(size_t(b->DataIndex), b->ID)};
            if (b->Size < 18 || b->Size > 38) w.fail("Size must lie between 18 and 38 pixels");
            if (b->SizeInt < 1 || b->SizeInt > 5) w.fail("SizeInt must lie between 1 and 5");
            if (b->Price < 0) w.fail("Price must not be negative");
            // Only the random type needs a value; for the other bounce types ReflectValue is not
            // checked.
            if (b->TheBallReflectType == BallReflectType::Random && b->ReflectValue <= 0)
                w.fail("a random bounce needs a positive ReflectValue");
            if (!b->SpritePath) w.fail("SpritePath is missing");
        }
        if (findRow(*balls.DataArray, "BAL001")->Price != 0)
            throw BakeError(file, "BAL001", "the default ball is free");
    }

    ItemDataCollection items = bakeItems(p);
    MarketDataCollection market = bakeMarket(p, *items.DataArray);
    DailyRewardDataCollection daily = bakeDailyRewards(p, *items.DataArray);

    GameSettingDataCollection settings;
    {
        std::string file = (p.assets / "tables/game_settings.json").string();
        GameSettingData g;
        recordFromJson(loadJson(file), g, Where{file, ""});
        if (g.MainReward_StarRequireCount <= 0 || g.MainReward_StarRewardGoldQuantity <= 0)
            throw BakeError(file, "", "the star reward needs a positive star count and gold");
        settings.DataSingle = g;
    }

    SoundDataCollection sounds;
    sounds.DataArray = readRows<SoundData>(loadRows(p, "sounds.json", false));
    if (sounds.DataArray->size() != 26)
        throw BakeError("sounds.json", "", "the game plays 26 sound ids, 0 to 25");

    // Gathers the text keys that bricks and items refer to and hands them to bakeTexts with the
    // text folder. Rows without a key add nothing.
    std::set<std::string> keys;
    for (const auto& b : bricks)
        if (b->NameLoc) keys.insert(*b->NameLoc);
    for (const auto& it : *items.DataArray) {
        if (it->NameLoc) keys.insert(*it->NameLoc);
        if (it->DescLocKey) keys.insert(*it->DescLocKey);
    }
    LocalizationDataCollection texts = bakeTexts(p.assets / "text", keys);

    MapSet mapsA = readMaps(p, "A", bricks, groups, false);
    MapSet mapsB = readMaps(p, "B", bricks, groups, false);
    MapSet mapsInf = readMaps(p, "infinity", bricks, groups, true);
    std::set<std::string> usedA, usedB;
    StageDataCollection stagesA = bakeStages(p, "A", mapsA, mapsA, usedA);
    StageDataCollection stagesB = bakeStages(p, "B", mapsB, mapsA, usedB);  // a B map falls back to A
    // A map of set A counts as used when stages of either variant name it, because B stages can
    // fall back to it. It therefore has to wait until both stage tables are read.
    for (const auto& [name, file] : mapsA.files)
        if (!usedA.contains(name) && !usedB.contains(name))
            throw BakeError(file, "", "no stage uses this map");
    for (const auto& [name, file] : mapsB.files)
        if (!usedB.contains(name)) throw BakeError(file, "", "no B stage uses this map");
    InfinityStageDataCollection infinity = bakeInfinity(p, mapsInf);
    requireEveryBrick(bricks, stagesA, mapsA, mapsA, "A");
    requireEveryBrick(bricks, stagesB, mapsB, mapsA, "B");

    BlockDataCollection blocks;
    // Empties bricks, so it must stay behind the map reading and the requireEveryBrick calls that
    // still look at the rows.
    blocks.DataArray = std::move(bricks);
    writeTable(p, kBlockTableAsset, blocks);
    writeTable(p, kBlockColorTableAsset, colors);
    writeTable(p, kBallTableAsset, balls);
    writeTable(p, stageTableAsset(0), stagesA);
    writeTable(p, stageTableAsset(1), stagesB);
    writeTable(p, kInfinityStageTableAsset, infinity);
    writeTable(p, kGameSettingTableAsset, settings);
    writeTable(p, kMarketTableAsset, market);
    writeTable(p, kItemTableAsset, items);
    writeTable(p, kLocalizationTableAsset, texts);
    writeTable(p, kDailyRewardTableAsset, daily);
    writeTable(p, kSoundTableAsset, sounds);
    writeMaps(p, "MapData", mapsA);
    writeMaps(p, "MapData_B", mapsB);
    writeMaps(p, "InfinityMapData", mapsInf);
    std::cout << "bake: " << stagesA.DataArray->size() << " + " << stagesB.DataArray->size() << " stages, "
              << mapsA.maps.size() + mapsB.maps.size() << " stage maps, " << mapsInf.maps.size()
              << " infinity maps, " << texts.LocalizationDataDict->size() << " text keys\n";
}

}  // namespace

// Takes its options as pairs of name and value. It returns 0 after a full bake, 1 when the bake
// fails and 2 when the command line is wrong.
int main(int argc, char** argv) {
    Paths p;
    fs::path stamp;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--assets")
            p.assets = argv[i + 1];
        else if (a == "--generated")
            p.generated = argv[i + 1];
        else if (a == "--out")
            p.out = argv[i + 1];
        else if (a == "--stamp")
            stamp = argv[i + 1];
        else {
            std::cerr << "bake: unknown argument " << a << "\n";
            return 2;
        }
    }
    if (p.assets.empty() || p.out.empty()) {
        std::cerr << "usage: bake --assets DIR --out DIR [--generated DIR] [--stamp FILE]\n";
        return 2;
    }
    try {
        run(p);
        // Written only after run has returned, so a build step that waits for the stamp does not
        // take a failed bake for a finished one.
        if (!stamp.empty()) {
            fs::create_directories(stamp.parent_path());
            std::ofstream(stamp) << "baked\n";
        }
    } catch (const BakeError& e) {
        std::cerr << "bake: error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "bake: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
