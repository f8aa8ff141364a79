/*
 * Defines the saved player state, the local-only queues, the stage maps and the undo snapshot as
 * records that describe themselves to the codec. Each encoded record has a kForm and a static
 * visit, which passes the number, name and reference of its fields to a visitor; nested records
 * are reached through their parent's field. Self is deduced, so one visit serves const and mutable
 * objects alike. Members left out of visit, such as callbacks and the stage index, exist only in
 * memory and must be set up again after loading.
 */
#pragma once
// Saved-state records ("/upd", "/lod"), the purchase records, the stage map and the undo snapshot.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/codec/record_codec.hpp"
#include "data/game_enums.hpp"

// The values reach the codec with each item and also order the keys of UnifiedInventoryDict, so a
// new kind should take a new number and leave these as they are.
enum class UnifiedInventoryItemType : int32_t { Currency = 0, Log = 1, BallInventory = 2, GameItem = 3 };

// Both save roots, PackedUserData and PackedLocalOnlyData, start with this number, so raising it
// affects the two together.
inline constexpr int64_t kSaveDataVersion = 3;

// Setters that notify store first and then call the attached callback, changed value or not.
using ChangeCallback = std::function<void()>;

struct PackedServiceData {
    ChangeCallback PropertyChanged;  // not encoded

    int32_t DailyRewardDay() const { return _DailyRewardDay; }
    void SetDailyRewardDay(int32_t v) { store(_DailyRewardDay, v); }
    int64_t DailyRewardDayResetTimeStamp() const { return _DailyRewardDayResetTimeStamp; }
    void SetDailyRewardDayResetTimeStamp(int64_t v) { store(_DailyRewardDayResetTimeStamp, v); }

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        // The visitor gets the private field itself and not the setter, so filling it in does not
        // run PropertyChanged.
        v(0, "DailyRewardDay", s._DailyRewardDay);
        v(1, "DailyRewardDayResetTimeStamp", s._DailyRewardDayResetTimeStamp);
    }

private:
    // T is deduced from both arguments, so a setter's parameter must have exactly the field's
    // type; an int64_t passed for an int32_t field does not compile.
    template <class T>
    void store(T& field, T v) {
        field = v;
        if (PropertyChanged) PropertyChanged();
    }
    int32_t _DailyRewardDay = 0;
    int64_t _DailyRewardDayResetTimeStamp = 0;
};

struct PackedUserPersonalData {
    // The player's id is the device's identifier, which only the caller knows.
    explicit PackedUserPersonalData(codec::Text muid = std::nullopt) : _MUID(std::move(muid)) {}

    ChangeCallback PropertyChanged;  // not encoded
    // This field and the next are public and have no setter, so writing them does not run
    // PropertyChanged; code that relies on the callback has to call it itself.
    int32_t LastWillPlayStageIndex = -1;
    int64_t LastPurchaseAndGoldUseTimeStamp = 0;

    const codec::Text& MUID() const { return _MUID; }
    void SetMUID(codec::Text v) { store(_MUID, std::move(v)); }
    int32_t LastPlayedStageIndex() const { return _LastPlayedStageIndex; }
    void SetLastPlayedStageIndex(int32_t v) { store(_LastPlayedStageIndex, v); }
    int32_t SelectedSkinIndex() const { return _SelectedSkinIndex; }
    void SetSelectedSkinIndex(int32_t v) { store(_SelectedSkinIndex, v); }
    const codec::Text& SelectedBallID() const { return _SelectedBallID; }
    void SetSelectedBallID(codec::Text v) { store(_SelectedBallID, std::move(v)); }

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "MUID", s._MUID);
        v(1, "LastPlayedStageIndex", s._LastPlayedStageIndex);
        v(2, "SelectedSkinIndex", s._SelectedSkinIndex);
        v(3, "SelectedBallID", s._SelectedBallID);
        v(4, "LastWillPlayStageIndex", s.LastWillPlayStageIndex);
        v(5, "LastPurchaseAndGoldUseTimeStamp", s.LastPurchaseAndGoldUseTimeStamp);
    }

private:
    template <class T>
    void store(T& field, T v) {
        field = std::move(v);
        // Calling an empty std::function throws, so a record without a listener must skip the
        // call.
        if (PropertyChanged) PropertyChanged();
    }
    codec::Text _MUID;
    int32_t _LastPlayedStageIndex = 0;
    int32_t _SelectedSkinIndex = 1;
    codec::Text _SelectedBallID = std::string("BAL001");
};

// A stage's progress, owned by the list in PackedUserData and also reached by pointer through
// UserStageInfoDict. Copying a record copies PropertyChanged too, so both copies then call the
// same listener.
struct PackedUserStageInfo {
    ChangeCallback PropertyChanged;  // not encoded

    int32_t StageIndex() const { return _StageIndex; }
    void SetStageIndex(int32_t v) { store(_StageIndex, v); }
    const codec::Text& StageID() const { return _StageID; }
    // UserStageInfoDict is keyed by a copy of this text and does not follow a change: the old key
    // stays until UpdateUserStageInfoDict runs again.
    void SetStageID(codec::Text v) { store(_StageID, std::move(v)); }
    int32_t ClearCount() const { return _ClearCount; }
    void SetClearCount(int32_t v) { store(_ClearCount, v); }
    int32_t ClearRank() const { return _ClearRank; }
    void SetClearRank(int32_t v) { store(_ClearRank, v); }
    int32_t HighScore() const { return _HighScore; }
    void SetHighScore(int32_t v) { store(_HighScore, v); }

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "StageIndex", s._StageIndex);
        v(1, "StageID", s._StageID);
        v(2, "ClearCount", s._ClearCount);
        v(3, "ClearRank", s._ClearRank);
        v(4, "HighScore", s._HighScore);
    }

private:
    template <class T>
    void store(T& field, T v) {
        field = std::move(v);
        if (PropertyChanged) PropertyChanged();
    }
    int32_t _StageIndex = 0;
    // Starts absent, and UpdateUserStageInfoDict refuses a list with such a record, so a new
    // record needs its ID before the index is rebuilt.
    codec::Text _StageID;
    int32_t _ClearCount = 0;
    int32_t _ClearRank = 1;
    int32_t _HighScore = 1;
};

struct PackedUnifiedInventoryItem {
    UnifiedInventoryItemType ItemType = UnifiedInventoryItemType::Currency;
    codec::Text ID;
    int64_t Quantity = 0;
    int64_t TimeStamp = 0;
    codec::Bytes ExtraData;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "ItemType", s.ItemType);
        v(1, "ID", s.ID);
        v(2, "Quantity", s.Quantity);
        v(3, "TimeStamp", s.TimeStamp);
        v(4, "ExtraData", s.ExtraData);
    }
};

using InventoryItemList = std::vector<std::optional<PackedUnifiedInventoryItem>>;

struct PackedUserUnifiedInventory {
    // Data can be absent at three levels: the whole dictionary, the list of one kind, and a single
    // item in a list. Code that walks it has to test each before use, and an absent list is a
    // different value from an empty one.
    std::optional<std::map<UnifiedInventoryItemType, std::optional<InventoryItemList>>> UnifiedInventoryDict;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "UnifiedInventoryDict", s.UnifiedInventoryDict);
    }
};

using GameModeIntMap = std::map<GameModeType, std::optional<std::map<std::string, int32_t>>>;

// Root of the saved player state.
struct PackedUserData {
    int64_t DataVersion = kSaveDataVersion;
    // The parts start absent in a new record, and dereferencing an absent one is undefined, so
    // each needs a test or an emplace first.
    std::optional<PackedServiceData> ThePackedServiceData;
    std::optional<PackedUserPersonalData> ThePackedUserPersonalData;
    // Growing this vector can move its records, which leaves the pointers in UserStageInfoDict
    // dangling until the index is rebuilt.
    std::optional<std::vector<std::optional<PackedUserStageInfo>>> ThePackedUserStageInfo;
    std::optional<PackedUserUnifiedInventory> ThePackedUserUnifiedInventory;
    // Two steps lead to a number: the mode picks a map, which can itself be absent, and the string
    // key picks the value. operator[] would insert a missing key, so a pure lookup needs find.
    std::optional<GameModeIntMap> GameModeIntDict;

    // Not encoded: stage ID to the record in ThePackedUserStageInfo, rebuilt after every change of the list
    // (and after a copy, whose pointers still lead into the original's list).
    std::map<std::string, PackedUserStageInfo*> UserStageInfoDict;
    ChangeCallback PropertyChanged;

    // Fails (with `error` set) on a stage record without ID, or two records with one ID.
    bool UpdateUserStageInfoDict(std::string* error = nullptr);

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        // UserStageInfoDict is not handed over, so after decoding it has to be rebuilt with
        // UpdateUserStageInfoDict before any lookup by ID.
        v(0, "DataVersion", s.DataVersion);
        v(1, "ThePackedServiceData", s.ThePackedServiceData);
        v(2, "ThePackedUserPersonalData", s.ThePackedUserPersonalData);
        v(3, "ThePackedUserStageInfo", s.ThePackedUserStageInfo);
        v(4, "ThePackedUserUnifiedInventory", s.ThePackedUserUnifiedInventory);
        v(5, "GameModeIntDict", s.GameModeIntDict);
    }
};

struct PackedWebAPIRequestQueueItem {
    codec::Text URL;
    codec::Text Method;
    codec::Text BodyJsonString;

    // visit leaves it out, so a decoded request has an empty function; test it before the call,
    // which would otherwise throw std::bad_function_call.
    std::function<void(const std::string&)> OnCompleteAction;  // lives only as long as the process

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "URL", s.URL);
        v(1, "Method", s.Method);
        v(2, "BodyJsonString", s.BodyJsonString);
    }
};

struct PackedWebAPIRequestQueue {
    std::optional<std::deque<std::optional<PackedWebAPIRequestQueueItem>>> TheQueue;  // front first

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "TheQueue", s.TheQueue);
    }
};

// A completed purchase, kept until it is applied.
struct PaymentData {
    explicit PaymentData(codec::Text osDescription = std::nullopt) : os(std::move(osDescription)) {}

    // Every text here except os starts absent rather than empty. The 17 texts take numbers 0 to 16
    // in visit, and boostBonusInt takes 17.
    codec::Text user_uid, product_uid, market_div, market_payno, market_orderno, market_time, market_state,
        market_productid, service_userid, platform, version, product_dataid, os, price, currency,
        service_state, pay_data;
    int32_t boostBonusInt = 0;

    static constexpr codec::Form kForm = codec::Form::Map;
    // A queued purchase that cannot be read is logged and left out; the others stay.
    static constexpr bool kDropUnreadable = true;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "user_uid", s.user_uid);
        v(1, "product_uid", s.product_uid);
        v(2, "market_div", s.market_div);
        v(3, "market_payno", s.market_payno);
        v(4, "market_orderno", s.market_orderno);
        v(5, "market_time", s.market_time);
        v(6, "market_state", s.market_state);
        v(7, "market_productid", s.market_productid);
        v(8, "service_userid", s.service_userid);
        v(9, "platform", s.platform);
        v(10, "version", s.version);
        v(11, "product_dataid", s.product_dataid);
        v(12, "os", s.os);
        v(13, "price", s.price);
        v(14, "currency", s.currency);
        v(15, "service_state", s.service_state);
        v(16, "pay_data", s.pay_data);
        v(17, "boostBonusInt", s.boostBonusInt);
    }
};

struct GIFTITEM {
    int32_t seq = 0;
    codec::Text name;
    int32_t count = 0;

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "seq", s.seq);
        v(1, "name", s.name);
        v(2, "count", s.count);
    }
};

struct PackedMarketProductResultQueue {
    // An item inside the queue can be absent as well, so taking the front means checking that the
    // queue exists, that it is not empty, and that the item is present.
    std::optional<std::deque<std::optional<PaymentData>>> TheQueue;  // front first

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "TheQueue", s.TheQueue);
    }
};

// Root of the local-only state, which never leaves the device.
struct PackedLocalOnlyData {
    int64_t DataVersion = kSaveDataVersion;
    std::optional<PackedWebAPIRequestQueue> TheWebAPIRequestQueue;
    std::optional<PackedMarketProductResultQueue> ThePackedMarketProductResultQueue;

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataVersion", s.DataVersion);
        v(1, "TheWebAPIRequestQueue", s.TheWebAPIRequestQueue);
        v(2, "ThePackedMarketProductResultQueue", s.ThePackedMarketProductResultQueue);
    }
};

// One brick of a stage map, stored in its base cell.
struct StageMapBlockData {
    codec::Text DataID;
    int32_t DataObjectIndex = 0;
    int32_t HorzIndex = 0;
    int32_t VertIndex = 0;
    int32_t HealthPoint = 0;
    bool BigAnchor = false;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "DataID", s.DataID);
        v(1, "DataObjectIndex", s.DataObjectIndex);
        v(2, "HorzIndex", s.HorzIndex);
        v(3, "VertIndex", s.VertIndex);
        v(4, "HealthPoint", s.HealthPoint);
        v(5, "BigAnchor", s.BigAnchor);
    }
};

// A stage or infinity fragment: cells [column, row], row 0 at the bottom; an empty cell is missing.
struct StageMapData {
    codec::Text StageID;
    int32_t ColorGroupDataIndex = 0;
    // A lookup has three outcomes: no grid at all, a grid whose cell is missing, or a cell that
    // holds a block. The grid has to be tested before it is indexed.
    std::optional<codec::Grid<std::optional<StageMapBlockData>>> TheBlockDatas;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "StageID", s.StageID);
        v(1, "ColorGroupDataIndex", s.ColorGroupDataIndex);
        v(2, "TheBlockDatas", s.TheBlockDatas);
    }
};

struct PackedGameBlockTurnData {
    int32_t HorzIndex = 0;
    int32_t VertIndex = 0;
    int32_t OriginHorzIndex = 0;
    int32_t OriginVertIndex = 0;
    int32_t HealthPoint = 0;  // -1 marks an empty cell
    int32_t DataObjectIndex = 0;
    codec::Text BlockDataID;
    codec::Text BlockColorID;

    // False for 0, the value in a default record, as well as for the -1 mark; 1 is the smallest
    // value that counts as a block.
    bool IsExistBlock() const { return HealthPoint > 0; }

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "HorzIndex", s.HorzIndex);
        v(1, "VertIndex", s.VertIndex);
        v(2, "OriginHorzIndex", s.OriginHorzIndex);
        v(3, "OriginVertIndex", s.OriginVertIndex);
        v(4, "HealthPoint", s.HealthPoint);
        v(5, "DataObjectIndex", s.DataObjectIndex);
        v(6, "BlockDataID", s.BlockDataID);
        v(7, "BlockColorID", s.BlockColorID);
    }
};

// These two sizes shape the undo grid: 11 columns by 13 rows make 143 cells, so valid columns are
// 0 to 10 and valid rows 0 to 12.
inline constexpr int32_t kTurnGridColumns = 11;
inline constexpr int32_t kTurnGridRows = 13;

using TurnBlockGrid = codec::Grid<std::optional<PackedGameBlockTurnData>>;

// The undo snapshot: the board's play rows and the counters when the world was last ready to shoot.
struct PackedGameTurnData {
    int32_t TotalBallCount = 0;
    int32_t SingleTurnBallCount = 0;
    int32_t DestroyedObjectiveBlockCount = 0;
    float ReturnBallPosX = 0;
    int32_t Score = 0;
    // Present from the start, unlike TheBlockDatas in StageMapData. As an optional it can still be
    // emptied later, so test it before restoring a board from it.
    std::optional<TurnBlockGrid> TheGameBlockTurnDatas = TurnBlockGrid(kTurnGridColumns, kTurnGridRows);

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "TotalBallCount", s.TotalBallCount);
        v(1, "SingleTurnBallCount", s.SingleTurnBallCount);
        v(2, "DestroyedObjectiveBlockCount", s.DestroyedObjectiveBlockCount);
        v(3, "ReturnBallPosX", s.ReturnBallPosX);
        v(4, "Score", s.Score);
        v(5, "TheGameBlockTurnDatas", s.TheGameBlockTurnDatas);
    }
};
