#pragma once
// The player's saved state ("/upd", "/lod"), the stored device settings, the interstitial gate and
// the counters of the current play.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/constant.hpp"
#include "data/packed_records.hpp"
#include "engine/core/event.hpp"
#include "engine/io/retry_backoff.hpp"

namespace engine {
class KeyValueStore;
}

// Counters of one play, renewed at every normal stage start.
struct PlayRecordInfo {
    int StageGetGold = 0;
    int Item1UseCount = 0;
    int Item2UseCount = 0;
    int Item3UseCount = 0;
    int Item4UseCount = 0;
    int Item5UseCount = 0;
    int LastChanceCount = 0;
    int LastChanceRealLogCount = 0;
    bool UseFirstChance = false;
};

// What the interstitial gate needs from the ad manager, which lives in a higher layer and is
// connected at boot.
class IGameInterstitialAds {
public:
    virtual ~IGameInterstitialAds() = default;
    virtual bool IsGameInterstitialLoaded() = 0;
    // Shows the GAME interstitial; onClose runs once when it has closed.
    virtual void ShowGameInterstitial(std::function<void()> onClose) = 0;
};

// What the store calls in the layers above it. Each body is the unconnected default; src/game installs
// the game's implementation (Upward<UserDataServices>::Install).
class UserDataServices {
public:
    virtual ~UserDataServices() = default;
    // Starts the web API client (NetworkHelper); called after every load.
    virtual void StartWebApiClient() {}
    // Interstitial spacing in normal stage starts (the promotion configuration's AdShowPlayCount).
    virtual int64_t AdShowPlayCount() { return 1; }
    // The ad manager; none means no interstitial is ever loaded.
    virtual IGameInterstitialAds* Ads() { return nullptr; }
    // The device's language number (the application object's language code); none: English.
    virtual std::optional<int32_t> DeviceLanguage() { return std::nullopt; }
};

// The endless mode's records.
struct InfinityBests {
    int BestScore = 0, BestTurn = 0;
};

// How a gold gain reaches the counters: at once, or when the first icon of its fly-out lands (the
// fly-out's arrival shows it, with the "+n" label).
enum class GoldArrival { AtOnce, ByFlyOut };

// Which engine stores the store uses: not calls upward, so not installed at boot. Tests point them at
// their own.
struct UserDataDevice {
    // The stored-settings store; none is the device's shared store.
    engine::KeyValueStore* Settings = nullptr;
    // The device's persistent identifier, stored as the player's MUID; none asks the device stand-in.
    std::function<std::string()> UniqueId;
};

class UserData {
public:
    // The store the game made (src/game), or none: it never makes itself.
    static UserData* Instance();
    static bool IsInstanceNull();
    // Made by the game only, which holds it: the store, its saved state loaded and the texts told its
    // language. Its end leaves the texts without a player language and what it wrote on disk.
    static std::unique_ptr<UserData> Create();
    ~UserData();
    // The installed services, else the unconnected defaults; read at each use.
    static UserDataServices& Services();
    static UserDataDevice& Device();

    // Fired after every successful load (start-up or cloud) and after default data is made.
    static engine::Event<>& DataLoadedEvent();
    // Typed changes of the saved state, raised by the store's own methods: the counters, bars,
    // buttons and texts listen to them instead of being refreshed by hand. Static, so a listener's
    // token stays valid when tests make a new store.
    static engine::Event<int64_t, GoldArrival>& GoldChangedEvent();  // the new gold
    static engine::Event<int64_t>& StarsChangedEvent();              // the new stars
    static engine::Event<int32_t>& LanguageChangedEvent();           // the new language
    static engine::Event<>& PurchasesChangedEvent();  // ad removal, starter kit, subscription
    static engine::Event<>& StageProgressChangedEvent();

    // Files in the persistent data folder, looked up on each call.
    static std::filesystem::path kRawDataPath();
    static std::filesystem::path kRawLocalOnlyDataPath();
    static std::filesystem::path kBrokenRawDataPath();
    static std::filesystem::path kBrokenLocalOnlyDataPath();

    bool IsDirtyUserData = false;
    bool IsDirtyLocalOnlyData = false;
    // The saved records, to read; only the store's methods change them.
    const PackedUserData& ThePackedUserData() const { return ThePackedUserData_; }
    const PackedLocalOnlyData& ThePackedLocalOnlyData() const { return ThePackedLocalOnlyData_; }
    // The web API client's request queue in "/lod": the client keeps it itself and marks it dirty.
    PackedLocalOnlyData& WebApiQueueRecord() { return ThePackedLocalOnlyData_; }
    // Tests set up a player state directly.
    PackedUserData& RecordsForTests() { return ThePackedUserData_; }
    PackedLocalOnlyData& LocalOnlyRecordsForTests() { return ThePackedLocalOnlyData_; }
    InventoryItemList& InventoryListForTests(UnifiedInventoryItemType type) { return MutableInventoryList(type); }
    PackedUnifiedInventoryItem* FindLogForTests(std::string_view id) { return FindLog(id); }

    // Mark the saved state for the next late step; as often as callers like, one write per frame.
    void PropertyChanged() { IsDirtyUserData = true; }
    void DirtyLocalOnlyData() { IsDirtyLocalOnlyData = true; }
    // Late step: write each file whose flag is set. A failed write stays dirty and is tried again after
    // a pause that grows while the writes keep failing.
    void CheckDirtyUserData();
    void CheckDirtyLocalOnlyData();

    // The cloud-save blob: the player state in the LZ4 form.
    std::vector<uint8_t> GetThePackedUserData() const;
    // Replaces the player state with decoded bytes (LZ4 form or plain) after validating them; on any
    // failure the current state stays and false is returned (with the reason in *error).
    // "/lod" is not read again.
    bool LoadRawDataExternal(std::span<const uint8_t> bytes, std::string* error = nullptr);
    bool CheckRawDataExternal(std::span<const uint8_t>) const { return true; }
    bool CheckRawCompressDataExternal(std::span<const uint8_t> bytes) const;
    void LoadRawCompressDataExternal(std::span<const uint8_t>) {}

    void LoadRawData();
    bool SaveRawData();
    void LoadLocalOnlyRawData();
    bool SaveLocalOnlyRawData();
    void CreateDefaultData();
    void CreateDefaultLocalOnlyData();

    // Brings a decoded record to the current version; true when it changed anything.
    static bool UpgradeByDataVersion(PackedUserData& data);
    // Checks a decoded record and fills what may be defaulted (Log entries, lists, mode maps); false
    // with the reason when it cannot be used.
    static bool ValidateAndComplete(PackedUserData& data, std::string* error);

    // Inventory reads shared by every reader; an empty list when there is none.
    const InventoryItemList& InventoryList(UnifiedInventoryItemType type) const;
    std::optional<int64_t> FindLogQuantity(std::string_view id) const;
    // The player's test group ("ABTestingIndex", read as a 32-bit number): the stage-table variant, the
    // map folder and the version suffix all follow this one reading. nullopt: no entry.
    std::optional<int32_t> ABTestingIndex() const {
        auto q = FindLogQuantity(Constant::InventoryItemLogID_ABTestingIndex);
        return q ? std::optional<int32_t>(static_cast<int32_t>(*q)) : std::nullopt;
    }
    int64_t Gold() const;
    int64_t Stars() const;
    // The gold entry as it stands (what a gold fly-out shows); none without one.
    std::optional<PackedUnifiedInventoryItem> GoldEntry() const;

    // Changes to the saved state go through these; each marks the state dirty itself.
    // Sets a log entry's quantity, adding the entry when it is missing.
    void SetLogQuantity(std::string_view id, int64_t quantity);
    // Adds to a log entry's quantity; false (nothing changed) without such an entry.
    bool AddLogQuantity(std::string_view id, int64_t delta);
    // Takes gold; false (nothing changed) when there is not enough.
    bool SpendGold(int64_t amount);
    // Adds gold (a negative delta takes it); nothing without a gold entry.
    void AddGold(int64_t delta, GoldArrival arrival = GoldArrival::AtOnce);
    // Adds stars, never below 0; nothing without a star entry.
    void AddStars(int64_t delta);
    // Sets the quantity of the currency at `index` of the currency list; false when it has no entry.
    bool SetCurrencyQuantity(std::size_t index, int64_t quantity);
    // Adds to a game item's quantity; false (nothing changed) without such an item.
    bool AddGameItem(std::string_view id, int64_t delta);
    // A granted game item: added to, appended first (quantity 0) when the player has none; answers
    // the entry as it now stands.
    PackedUnifiedInventoryItem GrantGameItem(std::string_view id, int64_t delta);
    // The daily reward's day in its cycle and the stamp of the day it was last taken.
    void SetDailyRewardDay(int32_t day);
    void SetDailyRewardDayResetTimeStamp(int64_t ticks);
    // The stage the menu's list centres on.
    void SetLastPlayedStageIndex(int32_t stageIndex);
    // Stage records at rank 1 for every stage of `stageIDs` that has none yet (a developer shortcut).
    void AddMissingStageRecords(const std::vector<codec::Text>& stageIDs);
    // The purchases completed while nothing could apply them ("/lod"), oldest first.
    void QueueWaitingPurchase(PaymentData record);
    void DropOldestWaitingPurchase();
    // The stored infinity bests ("BestScore", "BestTurn"; 0 when missing) and their one writer.
    InfinityBests InfinityBest() const;
    void SetInfinityBest(const InfinityBests& best);
    // Whether the player owns the ball with this ID.
    bool HasBall(std::string_view id);
    // Adds the ball to the owned balls (once); false when it was owned already.
    bool AddBallInventory(std::string_view id);
    // The ball the next volley uses; false (nothing changed) for a ball the player does not own.
    bool SelectBall(std::string_view id);
    // Raises the furthest stage the player set out to play; false when `stageIndex` is not further.
    bool RaiseLastWillPlayStageIndex(int stageIndex);
    // Clears the stamp that marks gold not yet spent since the last purchase; false when already clear.
    bool ClearLastPurchaseAndGoldUseTimeStamp();
    // A won stage: raises its record's rank and counts the clear, or adds records up to it (skipped
    // stages at rank 1, named by skippedStageID). Answers the stars newly earned.
    int RecordStageClear(int stageIndex, const codec::Text& stageID, int rank,
                         const std::function<codec::Text(int)>& skippedStageID);

    // The one reading of "SubscriptionExpireTimeStamp": a subscription is active while its expiry
    // (in ticks) is not in the past; -1 (none) and older stamps are not active.
    bool IsSubscriptionActive() const;
    bool IsRemoveAD() const;
    std::string GetAppFullVersion() const;

    // Stored settings (not part of the saved state).
    bool IsBGM() const;
    void SetIsBGM(bool value);
    bool IsSFX() const;
    void SetIsSFX(bool value);
    bool IsAlarm() const;
    void SetIsAlarm(bool value);
    bool IsRating() const;
    void SetIsRating(bool value);
    bool MainMenuFreeGold() const;
    void SetMainMenuFreeGold(bool value);
    int32_t LastLanguage();
    void SetLastLanguage(int32_t language);
    bool DidNormalLastChanceAdsToday() const;
    void SetDidNormalLastChanceAdsToday(bool value);
    bool DidInfinityLastChanceAdsToday() const;
    void SetDidInfinityLastChanceAdsToday(bool value);

    // The interstitial gate: closeAction runs exactly once, now or when the shown ad closes.
    void CheckAdsPlay(std::function<void()> closeAction, bool isFirstStage);
    int GamePlayCount = 0;
    // GamePlayCount at the last interstitial the gate showed; none until the first gate.
    std::optional<int64_t> LastAdsPlayCount() const { return lastAdsPlayCount_; }

    const PlayRecordInfo& LastPlayRecordInfo() const { return lastPlayRecordInfo_; }
    PlayRecordInfo& LastPlayRecordInfo() { return lastPlayRecordInfo_; }
    void InitPlayRecordInfo() { lastPlayRecordInfo_ = PlayRecordInfo{}; }

    // String hashes over the UTF-8 bytes of text. GetHashLong: the seeded 32-bit xxHash in the high half,
    // a seeded Wang hash of the little-endian 32-bit words (trailing 0 to 3 bytes left out) in the low
    // half; it keeps one hasher of each kind and renews it when the seed changes. GetHashInt and
    // GetHashUInt take the kept xxHash hasher as it stands (seed 0 when none was made yet), so their seed
    // is not read. Main thread only.
    static int64_t GetHashLong(const std::string& text, int seed);
    static int32_t GetHashInt(const std::string& text, int seed);
    static uint32_t GetHashUInt(const std::string& text, int seed);

    UserData();  // use Create(); public for std::make_unique

    // A file's retry pause and whether a write of it is queued and not yet known to have ended.
    struct SaveTrack {
        engine::RetryBackoff backoff;
        bool queued = false;
    };

private:
    InventoryItemList& MutableInventoryList(UnifiedInventoryItemType type);
    PackedUnifiedInventoryItem* FindLog(std::string_view id);
    PackedUserData ThePackedUserData_;
    PackedLocalOnlyData ThePackedLocalOnlyData_;

    bool InstallPlayerData(std::span<const uint8_t> bytes, bool readLocalOnly, std::string* error);
    void HookCallbacks();
    void StartWebApiClient();
    void FireDataLoaded();
    engine::KeyValueStore& Settings() const;

    std::optional<int64_t> lastAdsPlayCount_;
    PlayRecordInfo lastPlayRecordInfo_;
    // A file that exists but could not be read is never written over in this run.
    bool rawSaveBlocked_ = false, localOnlySaveBlocked_ = false;
    SaveTrack rawWrite_{engine::RetryBackoff("UserData: player data")},
        localOnlyWrite_{engine::RetryBackoff("UserData: local-only data")};
    engine::RetryBackoff settingsBackoff_{"UserData: stored settings"};
};

// Language keywords of the texts ("en", "ko", ...); nullopt for a language without one.
std::optional<std::string> LanguageKeyword(int32_t language);
std::optional<int32_t> LanguageFromKeyword(std::string_view keyword);
