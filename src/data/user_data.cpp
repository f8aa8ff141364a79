/*
 * Holds the player's state in memory: it loads, upgrades, checks and completes the two save files,
 * or builds a new player when the main one cannot be used. A save and a restored blob both go
 * through InstallPlayerData, which works on a decoded candidate and replaces the live data only
 * once that has passed. The live data then gets its change callbacks, the web client is started
 * and the data-loaded event fires. Inventory is kept in lists by type, where currencies are found
 * by position and log entries by ID. The dirty flags mark data that needs writing, and the blocked
 * flags remember files that could not be read.
 */
#include "data/user_data.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>

#include "data/codec/serializer.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/io/file_system.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/io/key_value_store.hpp"
#include "data/game_settings.hpp"
#include "engine/platform/device_identity.hpp"
#include "foundation/upward.hpp"

namespace {

UserData* g_instance = nullptr;


// The Log entries every player state carries, with their defaults.
struct LogDefault {
    std::string_view id;
    bool today;  // the start of the current day instead of `quantity`
    int64_t quantity;
};
// Used twice: a new player gets all of these entries, and a loaded one gets those its log lacks.
// An entry added here therefore reaches existing saves without a version step.
const std::array<LogDefault, 7>& logDefaults() {
    static const std::array<LogDefault, 7> d{{
        {Constant::InventoryItemLogID_ABTestingIndex, false, 0},
        {Constant::InventoryItemLogID_StageLastTouchIndex, false, -1},
        {Constant::InventoryItemLogID_SendFirstUserStage0, false, 0},
        {Constant::InventoryItemLogID_RemoveADS, false, 0},
        {Constant::InventoryItemLogID_HaveStarterKit, false, 0},
        {Constant::InventoryItemLogID_SubscriptionOpenTimeStamp, true, 0},
        {Constant::InventoryItemLogID_SubscriptionExpireTimeStamp, false, -1},
    }};
    return d;
}

// Creates each missing level on the way down, so the caller always gets a usable list. Because it
// changes data, const readers go through constListOf instead.
InventoryItemList& listOf(PackedUserData& data, UnifiedInventoryItemType type) {
    if (!data.ThePackedUserUnifiedInventory) data.ThePackedUserUnifiedInventory.emplace();
    auto& dict = data.ThePackedUserUnifiedInventory->UnifiedInventoryDict;
    if (!dict) dict.emplace();
    auto& list = (*dict)[type];
    if (!list) list.emplace();
    return *list;
}

// Entries may be null or have no ID; both are skipped. With duplicate IDs the first one wins.
PackedUnifiedInventoryItem* findIn(InventoryItemList& list, std::string_view id) {
    for (auto& item : list)
        if (item && item->ID && *item->ID == id) return &*item;
    return nullptr;
}

// Returns a reference into the list, so a caller can set a quantity without caring whether the
// entry was there before. A fresh entry gets only its ID here; its other members keep their
// defaults.
PackedUnifiedInventoryItem& findOrAppend(InventoryItemList& list, std::string_view id) {
    if (auto* item = findIn(list, id)) return *item;
    PackedUnifiedInventoryItem fresh;
    fresh.ID = std::string(id);
    list.push_back(std::move(fresh));
    return *list.back();
}

// Read-only counterpart of listOf: a missing level gives null and nothing is created.
const InventoryItemList* constListOf(const PackedUserData& data, UnifiedInventoryItemType type) {
    if (!data.ThePackedUserUnifiedInventory || !data.ThePackedUserUnifiedInventory->UnifiedInventoryDict)
        return nullptr;
    const auto& dict = *data.ThePackedUserUnifiedInventory->UnifiedInventoryDict;
    auto it = dict.find(type);
    if (it == dict.end() || !it->second) return nullptr;
    return &*it->second;
}

// Moves an unusable save out of the way; the newest few broken copies are kept.
void keepBroken(const std::filesystem::path& from, const std::filesystem::path& base) {
    engine::keepBrokenCopy(from, base);
}

// Reads a saved file. A file read whole comes back; nothing at the path, nullopt with *readFailed
// false; a file that exists but could not be read, nullopt with *readFailed true; something other
// than a file in its place is moved aside and treated as missing.
std::optional<std::string> readSaved(const std::filesystem::path& path, const std::filesystem::path& base,
                                     bool* readFailed) {
    *readFailed = false;
    switch (engine::pathKind(path)) {
        case engine::PathKind::Missing:
            return std::nullopt;
        case engine::PathKind::Other:
            engine::logError("UserData: ", path.filename().string(), " is not a file; moving it aside");
            keepBroken(path, base);
            return std::nullopt;
        case engine::PathKind::File:
            break;
    }
    auto text = engine::readAll(path);
    if (!text) {
        engine::logError("UserData: ", path.filename().string(),
                         " exists but cannot be read; it is kept as it is and this run does not write it");
        *readFailed = true;
    }
    return text;
}

void fillModeMaps(PackedUserData& data) {
    if (!data.GameModeIntDict) data.GameModeIntDict.emplace();
    for (GameModeType mode : {GameModeType::Normal, GameModeType::Infinity}) {
        auto& m = (*data.GameModeIntDict)[mode];
        if (!m) m.emplace();
        if (mode == GameModeType::Infinity) {
            // try_emplace leaves an existing score alone, so running this on a loaded player only
            // fills gaps. The Normal mode gets just an empty map.
            m->try_emplace("BestScore", 0);
            m->try_emplace("BestTurn", 0);
        }
    }
}

}  // namespace

UserDataServices& UserData::Services() {
    return Upward<UserDataServices>::Get();
}

UserDataDevice& UserData::Device() {
    static UserDataDevice d;
    return d;
}

// This event and the ones below are function-local statics, so a handler can subscribe before a
// store exists, and the event outlives the store that raises it.
engine::Event<int64_t, GoldArrival>& UserData::GoldChangedEvent() {
    static engine::Event<int64_t, GoldArrival> e;
    return e;
}
engine::Event<int64_t>& UserData::StarsChangedEvent() {
    static engine::Event<int64_t> e;
    return e;
}
engine::Event<int32_t>& UserData::LanguageChangedEvent() {
    static engine::Event<int32_t> e;
    return e;
}
engine::Event<>& UserData::PurchasesChangedEvent() {
    static engine::Event<> e;
    return e;
}
engine::Event<>& UserData::StageProgressChangedEvent() {
    static engine::Event<> e;
    return e;
}

engine::Event<>& UserData::DataLoadedEvent() {
    static engine::Event<> e;
    return e;
}

std::filesystem::path UserData::kRawDataPath() {
    return engine::dataFile("upd");
}
std::filesystem::path UserData::kRawLocalOnlyDataPath() {
    return engine::dataFile("lod");
}
std::filesystem::path UserData::kBrokenRawDataPath() {
    return engine::dataFile("updbroken");
}
std::filesystem::path UserData::kBrokenLocalOnlyDataPath() {
    return engine::dataFile("lodbroken");
}

UserData::UserData() = default;

UserData* UserData::Instance() {
    return g_instance;
}

std::unique_ptr<UserData> UserData::Create() {
    if (g_instance) engine::logError("UserData: a second player store was made");
    auto store = std::make_unique<UserData>();
    // Set before the load, because handlers run during LoadRawData may already ask for Instance().
    g_instance = store.get();
    store->LoadRawData();
    // The texts show the stored language from now on; it comes down again at every change.
    SetPlayerLanguage(store->LastLanguage());
    return store;
}

UserData::~UserData() {
    // A store that is no longer the current one must not clear its successor's pointer or the
    // player language.
    if (g_instance != this) return;
    g_instance = nullptr;
    SetPlayerLanguage(std::nullopt);
    // Whoever loads the player next reads what was saved.
    engine::FileWriter::shared().flush();
}

bool UserData::IsInstanceNull() {
    return !g_instance;
}

engine::KeyValueStore& UserData::Settings() const {
    // A store set on the device record takes the place of the shared one; null means the shared
    // one.
    auto* s = Device().Settings;
    return s ? *s : engine::KeyValueStore::shared();
}

InventoryItemList& UserData::MutableInventoryList(UnifiedInventoryItemType type) {
    return listOf(ThePackedUserData_, type);
}

const InventoryItemList& UserData::InventoryList(UnifiedInventoryItemType type) const {
    // One shared empty list stands in for a missing one, so the returned reference stays valid and
    // a const call creates nothing.
    static const InventoryItemList none;
    const auto* list = constListOf(ThePackedUserData_, type);
    return list ? *list : none;
}

PackedUnifiedInventoryItem* UserData::FindLog(std::string_view id) {
    // Goes through the mutable list, so looking up an entry creates an empty Log list if there was
    // none. FindLogQuantity reads without that side effect.
    return findIn(MutableInventoryList(UnifiedInventoryItemType::Log), id);
}

// nullopt means that no such entry exists, which callers can tell apart from a stored quantity of
// 0.
std::optional<int64_t> UserData::FindLogQuantity(std::string_view id) const {
    if (const auto* list = constListOf(ThePackedUserData_, UnifiedInventoryItemType::Log))
        for (const auto& item : *list)
            if (item && item->ID && *item->ID == id) return item->Quantity;
    return std::nullopt;
}

// Gold is the currency at position 0 and stars the one at position 1, whatever their IDs. A
// missing list or a null entry counts as 0.
int64_t UserData::Gold() const {
    const auto* list = constListOf(ThePackedUserData_, UnifiedInventoryItemType::Currency);
    return list && !list->empty() && (*list)[0] ? (*list)[0]->Quantity : 0;
}

std::optional<PackedUnifiedInventoryItem> UserData::GoldEntry() const {
    const auto* list = constListOf(ThePackedUserData_, UnifiedInventoryItemType::Currency);
    if (!list || list->empty() || !(*list)[0]) return std::nullopt;
    // Returned as a copy, so changing it does not touch the player's gold.
    return *(*list)[0];
}

int64_t UserData::Stars() const {
    const auto* list = constListOf(ThePackedUserData_, UnifiedInventoryItemType::Currency);
    return list && list->size() > 1 && (*list)[1] ? (*list)[1]->Quantity : 0;
}

// The steps chain: version 1 passes through 2 and reaches 3 in one call, while version 2 takes
// only the second step. A later version would need its own step at the end and a new number in the
// first test.
bool UserData::UpgradeByDataVersion(PackedUserData& data) {
    if (data.DataVersion == 3) return false;
    auto& log = listOf(data, UnifiedInventoryItemType::Log);
    if (data.DataVersion == 1) {
        findOrAppend(log, Constant::InventoryItemLogID_ABTestingIndex).Quantity = 0;
        data.DataVersion = 2;
    }
    // Not an else branch, because the step above may just have set the version to 2. These entries
    // are overwritten if they already exist, so no duplicates arise.
    if (data.DataVersion == 2) {
        findOrAppend(log, Constant::InventoryItemLogID_RemoveADS).Quantity = 0;
        findOrAppend(log, Constant::InventoryItemLogID_HaveStarterKit).Quantity = 0;
        findOrAppend(log, Constant::InventoryItemLogID_SubscriptionOpenTimeStamp).Quantity =
            engine::Time::todayTicks();
        findOrAppend(log, Constant::InventoryItemLogID_SubscriptionExpireTimeStamp).Quantity = -1;
        data.DataVersion = 3;
    }
    return true;
}

// Missing service or personal data, or stage records that do not index, refuse the whole player;
// other gaps are filled with defaults. The data may already be partly changed when this returns
// false, so it should run on a candidate and not on the live player.
bool UserData::ValidateAndComplete(PackedUserData& data, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!data.ThePackedServiceData) return fail("no service data");
    if (!data.ThePackedUserPersonalData) return fail("no personal data");
    if (!data.ThePackedUserStageInfo) data.ThePackedUserStageInfo.emplace();
    std::string stageError;
    if (!data.UpdateUserStageInfoDict(&stageError)) return fail("stage records: " + stageError);

    // Currencies are addressed by position: gold and stars must both exist.
    auto& currency = listOf(data, UnifiedInventoryItemType::Currency);
    // Null entries are filled in place instead of removed, since removal would shift positions: in
    // a list of null and 5 stars, the stars have to stay at position 1.
    for (auto& entry : currency)
        if (!entry) entry.emplace();
    while (currency.size() < 2) {
        PackedUnifiedInventoryItem c;
        c.ItemType = UnifiedInventoryItemType::Currency;
        currency.push_back(c);
    }
    // Called for the side effect alone: the list exists afterwards, even if empty.
    listOf(data, UnifiedInventoryItemType::BallInventory);
    listOf(data, UnifiedInventoryItemType::GameItem);
    auto& log = listOf(data, UnifiedInventoryItemType::Log);
    // Only absent entries are added, so stored values survive each load.
    for (const auto& d : logDefaults())
        if (!findIn(log, d.id)) {
            PackedUnifiedInventoryItem item;
            item.ID = std::string(d.id);
            item.Quantity = d.today ? engine::Time::todayTicks() : d.quantity;
            log.push_back(std::move(item));
        }
    fillModeMaps(data);
    return true;
}

// Has to run each time ThePackedUserData_ is replaced, because the callbacks sit on the records
// inside it. They capture this, so the records must not report changes after the store is gone.
void UserData::HookCallbacks() {
    auto changed = [this] { PropertyChanged(); };
    auto& data = ThePackedUserData_;
    if (data.ThePackedUserStageInfo)
        for (auto& s : *data.ThePackedUserStageInfo)
            if (s) s->PropertyChanged = changed;
    // For a decoded player this repeats, on the live data, what validation did on the candidate.
    // For a new player it is the only run.
    data.UpdateUserStageInfoDict();
    if (data.ThePackedServiceData) data.ThePackedServiceData->PropertyChanged = changed;
    if (data.ThePackedUserPersonalData) data.ThePackedUserPersonalData->PropertyChanged = changed;
    data.PropertyChanged = changed;
}

// Exceptions end here so that a client that fails to start cannot break off a load; the player
// stays usable without it. The second handler catches what does not derive from std::exception.
void UserData::StartWebApiClient() {
    try {
        Services().StartWebApiClient();
    } catch (const std::exception& e) {
        engine::logError("UserData: starting the web API client failed: ", e.what());
    } catch (...) {
        engine::logError("UserData: starting the web API client failed");
    }
}

// A throwing handler is logged and goes no further, because the callers still have work to finish
// after the event.
void UserData::FireDataLoaded() {
    try {
        DataLoadedEvent().invoke();
    } catch (const std::exception& e) {
        engine::logError("UserData: a data-loaded handler failed: ", e.what());
    } catch (...) {
        engine::logError("UserData: a data-loaded handler failed");
    }
}

// Decoding, upgrading and validation all happen on the candidate, so any failure returns false
// with the live player untouched.
bool UserData::InstallPlayerData(std::span<const uint8_t> bytes, bool readLocalOnly, std::string* error) {
    auto decoded = codec::decodeLz4<PackedUserData>(bytes);
    if (!decoded.ok() || !decoded.value) {
        if (error) *error = decoded.ok() ? "the data holds nil" : decoded.error;
        return false;
    }
    PackedUserData& candidate = *decoded.value;
    UpgradeByDataVersion(candidate);  // every load is written back, upgraded or not
    if (!ValidateAndComplete(candidate, error)) return false;

    ThePackedUserData_ = std::move(candidate);
    HookCallbacks();
    // The local-only queues are loaded before the client starts and before handlers run. A restore
    // passes false and keeps the queues this device already has in memory.
    if (readLocalOnly) LoadLocalOnlyRawData();
    StartWebApiClient();
    FireDataLoaded();
    // Marks the installed player for writing, so upgraded and completed data replaces the older
    // form on disk.
    IsDirtyUserData = true;
    return true;
}

// Unlike LoadRawData, a failure here neither creates a new player nor moves a file; the current
// player simply carries on.
bool UserData::LoadRawDataExternal(std::span<const uint8_t> bytes, std::string* error) {
    std::string why;
    if (!InstallPlayerData(bytes, false, &why)) {
        engine::logError("UserData: the restored data cannot be used: ", why);
        if (error) *error = why;
        return false;
    }
    return true;
}

// Tests only that the bytes decode to a value. Versions, service data and stage records are not
// looked at, so bytes that pass here can still be refused by LoadRawDataExternal.
bool UserData::CheckRawCompressDataExternal(std::span<const uint8_t> bytes) const {
    auto decoded = codec::decodeLz4<PackedUserData>(bytes);
    if (!decoded.ok() || !decoded.value) {
        engine::logError("UserData: ", decoded.ok() ? "nil data" : decoded.error);
        engine::logError("null == tempRawData");
        return false;
    }
    return true;
}

std::vector<uint8_t> UserData::GetThePackedUserData() const {
    // The same LZ4 form that LoadRawDataExternal decodes, so the result can be fed back to it.
    return codec::encodeLz4(ThePackedUserData_);
}

void UserData::LoadRawData() {
    const auto path = kRawDataPath();
    // Left by a kill mid-write; nothing writes before this first load.
    if (!path.empty()) engine::removeStaleTemporaries(path.parent_path());
    bool readFailed = false;
    auto text = readSaved(path, kBrokenRawDataPath(), &readFailed);
    // Remembers that an existing file could not be read, so the new player made below is not meant
    // to replace it on disk.
    rawSaveBlocked_ = readFailed;
    if (!text) {
        if (!readFailed) engine::logInfo("UserData: no saved data yet; starting a new player");
    } else {
        std::string why = "unreadable";
        // A view into text, not a copy, so text has to stay alive and unchanged while the bytes
        // are decoded.
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()), text->size());
        if (InstallPlayerData(bytes, true, &why)) return;
        engine::logError("UserData: the saved data cannot be used (", why, "); starting with new data");
        // The unusable file is moved aside before the new player is made, so a later save does not
        // overwrite it.
        keepBroken(path, kBrokenRawDataPath());
    }
    // Reached when there was no file, when it could not be read and when its content was refused.
    // CreateDefaultData loads the local-only data itself, so the queues exist before the client
    // starts.
    CreateDefaultData();
    StartWebApiClient();
}

void UserData::LoadLocalOnlyRawData() {
    const auto path = kRawLocalOnlyDataPath();
    bool readFailed = false;
    auto text = readSaved(path, kBrokenLocalOnlyDataPath(), &readFailed);
    localOnlySaveBlocked_ = readFailed;
    if (!text) {
        CreateDefaultLocalOnlyData();
        return;
    }
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()), text->size());
    // This file uses the plain codec, without the LZ4 step of the main save; the two are not
    // interchangeable.
    auto decoded = codec::decodePlain<PackedLocalOnlyData>(bytes);
    if (decoded.ok() && decoded.value) {
        ThePackedLocalOnlyData_ = std::move(*decoded.value);
        // An old or partial record may lack a queue; both are made to exist here so later code
        // finds them.
        if (!ThePackedLocalOnlyData_.TheWebAPIRequestQueue)
            ThePackedLocalOnlyData_.TheWebAPIRequestQueue.emplace();
        if (!ThePackedLocalOnlyData_.ThePackedMarketProductResultQueue)
            ThePackedLocalOnlyData_.ThePackedMarketProductResultQueue.emplace();
        // Versions 1 and 2 need no conversion beyond the number itself. The dirty flag gets the
        // new number written.
        if (ThePackedLocalOnlyData_.DataVersion != 3) {
            if (ThePackedLocalOnlyData_.DataVersion == 1 || ThePackedLocalOnlyData_.DataVersion == 2)
                ThePackedLocalOnlyData_.DataVersion = 3;
            IsDirtyLocalOnlyData = true;
        }
        return;
    }
    const std::string why = decoded.ok() ? "nil" : decoded.error;
    engine::logError("UserData: the local-only data cannot be used (", why, "); starting with empty queues");
    keepBroken(path, kBrokenLocalOnlyDataPath());
    CreateDefaultLocalOnlyData();
}

void UserData::CreateDefaultLocalOnlyData() {
    ThePackedLocalOnlyData_ = PackedLocalOnlyData{};
    // emplace returns the new object, so the chain creates both the wrapper and the queue inside
    // it.
    ThePackedLocalOnlyData_.TheWebAPIRequestQueue.emplace().TheQueue.emplace();
    ThePackedLocalOnlyData_.ThePackedMarketProductResultQueue.emplace().TheQueue.emplace();
    IsDirtyLocalOnlyData = true;
}

// Builds the player in a local object and moves it in when it is complete. The order after that
// matters: callbacks first, then the local-only queues, then the starting currency, and the event
// last, so handlers see the finished player.
void UserData::CreateDefaultData() {
    PackedUserData data;
    data.ThePackedUserUnifiedInventory.emplace().UnifiedInventoryDict.emplace();

    auto& currency = listOf(data, UnifiedInventoryItemType::Currency);
    for (int i = 0; i < 2; ++i) {
        PackedUnifiedInventoryItem c;
        c.ItemType = UnifiedInventoryItemType::Currency;
        currency.push_back(c);
    }
    PackedUnifiedInventoryItem ball;
    ball.ItemType = UnifiedInventoryItemType::BallInventory;
    ball.ID = std::string(Constant::DefaultBallDataID);
    listOf(data, UnifiedInventoryItemType::BallInventory).push_back(ball);

    auto& items = listOf(data, UnifiedInventoryItemType::GameItem);
    // The starting items come from the item table, one entry per non-null row, so the data manager
    // should exist and be loaded before a new player is made. Without it the player is still
    // created, with an empty item list.
    if (!DataManager::IsInstanceNull()) {
        const auto& inv = DataManager::Instance()->RawItemDataCollection.InventoryArray;
        if (inv)
            for (const auto& row : *inv) {
                if (!row) continue;
                PackedUnifiedInventoryItem it;
                it.ItemType = UnifiedInventoryItemType::GameItem;
                it.ID = row->ID;
                it.Quantity = Constant::GameItemAppStartCount;
                items.push_back(it);
            }
    } else {
        engine::logError("UserData: no item table; the new player starts without game items");
    }

    auto& log = listOf(data, UnifiedInventoryItemType::Log);
    for (const auto& d : logDefaults()) {
        PackedUnifiedInventoryItem item;
        item.ID = std::string(d.id);
        item.Quantity = d.today ? engine::Time::todayTicks() : d.quantity;
        log.push_back(std::move(item));
    }

    data.ThePackedServiceData.emplace();
    std::string muid;
    try {
        auto& id = Device().UniqueId;
        // An identifier function set on the device record is used before the platform's own. If
        // either throws, muid stays empty and the player is created all the same.
        muid = id ? id() : engine::DeviceIdentity::shared().uniqueId();
    } catch (const std::exception& e) {
        engine::logError("UserData: no device identifier: ", e.what());
    }
    data.ThePackedUserPersonalData.emplace(muid);
    data.ThePackedUserPersonalData->LastWillPlayStageIndex = -1;
    data.ThePackedUserStageInfo.emplace();
    fillModeMaps(data);

    ThePackedUserData_ = std::move(data);
    HookCallbacks();
    LoadLocalOnlyRawData();

    // Both entries were pushed above, so positions 0 and 1 exist and are not null.
    auto& cur = MutableInventoryList(UnifiedInventoryItemType::Currency);
    cur[0]->Quantity = Constant::AppStartGoldQuantity;
    cur[1]->Quantity = Constant::AppStartStarQuantity;

    IsDirtyUserData = true;
    FireDataLoaded();
}

bool UserData::IsSubscriptionActive() const {
    auto expiry = FindLogQuantity(Constant::InventoryItemLogID_SubscriptionExpireTimeStamp);
    // The default of -1 means no subscription and fails the first comparison. The expiry moment
    // itself still counts: an expiry of 1000 is active at tick 1000 and over at 1001.
    return expiry && *expiry >= 0 && *expiry >= engine::Time::nowTicks();
}

bool UserData::IsRemoveAD() const {
    // Either is enough: a purchase logged as exactly 1, which does not lapse, or a running
    // subscription, which stops counting at its expiry.
    return FindLogQuantity(Constant::InventoryItemLogID_RemoveADS).value_or(0) == 1 || IsSubscriptionActive();
}

std::string UserData::GetAppFullVersion() const {
    // A missing test index counts as 0, and only 1 selects B, so version "0.0.0" without an index
    // becomes "0.0.0_A".
    const bool b = ABTestingIndex().value_or(0) == 1;
    return engine::cat(GameSettings::Current().appVersion, "_", b ? "B" : "A");
}
