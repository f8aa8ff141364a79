// The store's changes to the saved state: every one marks it dirty, so no caller can forget to.
#include "data/user_data.hpp"
#include <algorithm>

#include "engine/core/log.hpp"

namespace {

// Returns the first entry whose ID matches exactly, or null. Empty slots and entries without an ID
// are passed over, so callers get null rather than a half-filled item. The pointer refers into the
// list itself, so changes through it change the saved state; use it before the list is altered
// again.
PackedUnifiedInventoryItem* entry(InventoryItemList& list, std::string_view id) {
    for (auto& item : list)
        if (item && item->ID && *item->ID == id) return &*item;
    return nullptr;
}

// Positions in the Currency list.
constexpr std::size_t kGold = 0, kStar = 1;

// The Log entries a purchase writes; a change to one is a purchase change.
bool isPurchaseLog(std::string_view id) {
    // A further log entry that purchase listeners depend on has to be named here, or changing it
    // raises no purchase event.
    return id == Constant::InventoryItemLogID_RemoveADS || id == Constant::InventoryItemLogID_HaveStarterKit ||
           id == Constant::InventoryItemLogID_SubscriptionExpireTimeStamp;
}

}  // namespace

// The event comes after both the new quantity and the dirty flag, so a listener that reads the
// entry back finds the value just set. It is raised even when the quantity is the same as before.
void UserData::SetLogQuantity(std::string_view id, int64_t quantity) {
    if (auto* log = FindLog(id)) {
        log->Quantity = quantity;
    } else {
        PackedUnifiedInventoryItem item;
        item.ItemType = UnifiedInventoryItemType::Log;
        item.ID = std::string(id);
        item.Quantity = quantity;
        MutableInventoryList(UnifiedInventoryItemType::Log).push_back(item);
    }
    PropertyChanged();
    if (isPurchaseLog(id)) PurchasesChangedEvent().invoke();
}

// Unlike SetLogQuantity this never creates the entry, so a caller that needs it to exist must
// check the result.
bool UserData::AddLogQuantity(std::string_view id, int64_t delta) {
    auto* log = FindLog(id);
    if (!log) return false;
    log->Quantity += delta;
    PropertyChanged();
    if (isPurchaseLog(id)) PurchasesChangedEvent().invoke();
    if (id == Constant::InventoryItemLogID_StageLastTouchIndex) StageProgressChangedEvent().invoke();
    return true;
}

bool UserData::SpendGold(int64_t amount) {
    auto& list = MutableInventoryList(UnifiedInventoryItemType::Currency);
    auto* gold = !list.empty() && list[0] ? &*list[0] : nullptr;
    // A negative amount is refused because subtracting it would add gold. The exact balance may be
    // spent: with 100 gold, 100 succeeds and leaves 0, while 101 is refused. An amount of 0
    // succeeds too and still raises the event.
    if (!gold || amount < 0 || gold->Quantity < amount) return false;
    gold->Quantity -= amount;
    PropertyChanged();
    GoldChangedEvent().invoke(gold->Quantity, GoldArrival::AtOnce);
    return true;
}

// Overwrites the stored amount without a range check. Only positions 0 (gold) and 1 (stars) have
// an event; another currency is stored and marked dirty with no notification.
bool UserData::SetCurrencyQuantity(std::size_t index, int64_t quantity) {
    auto& list = MutableInventoryList(UnifiedInventoryItemType::Currency);
    if (index >= list.size() || !list[index]) return false;
    list[index]->Quantity = quantity;
    PropertyChanged();
    if (index == kGold) GoldChangedEvent().invoke(quantity, GoldArrival::AtOnce);
    if (index == kStar) StarsChangedEvent().invoke(quantity);
    return true;
}

// Applies the delta without comparing it to the balance; SpendGold is the method that checks
// first. The arrival value is only passed on to listeners: the stored gold changes at once in both
// cases.
void UserData::AddGold(int64_t delta, GoldArrival arrival) {
    auto& list = MutableInventoryList(UnifiedInventoryItemType::Currency);
    if (list.size() <= kGold || !list[kGold]) return;
    list[kGold]->Quantity += delta;
    PropertyChanged();
    GoldChangedEvent().invoke(list[kGold]->Quantity, arrival);
}

void UserData::AddStars(int64_t delta) {
    auto& list = MutableInventoryList(UnifiedInventoryItemType::Currency);
    if (list.size() <= kStar || !list[kStar]) return;
    // Clamped after adding: 5 stars and a delta of -8 give -3, stored as 0. The event below reads
    // the stored value, so listeners get 0 as well.
    list[kStar]->Quantity = std::max<int64_t>(0, list[kStar]->Quantity + delta);
    PropertyChanged();
    StarsChangedEvent().invoke(list[kStar]->Quantity);
}

bool UserData::AddGameItem(std::string_view id, int64_t delta) {
    auto* item = entry(MutableInventoryList(UnifiedInventoryItemType::GameItem), id);
    if (!item) return false;
    item->Quantity += delta;
    PropertyChanged();
    return true;
}

PackedUnifiedInventoryItem UserData::GrantGameItem(std::string_view id, int64_t delta) {
    auto& items = MutableInventoryList(UnifiedInventoryItemType::GameItem);
    auto* item = entry(items, id);
    if (!item) {
        PackedUnifiedInventoryItem added;
        added.ItemType = UnifiedInventoryItemType::GameItem;
        added.ID = std::string(id);
        // The pointer is taken from the element now in the list, not from the local item, so the
        // addition below reaches the saved state.
        item = &*items.emplace_back(added);
    }
    item->Quantity += delta;
    PropertyChanged();
    // Returned by value: the caller holds a snapshot that later grants do not update.
    return *item;
}

// Each missing layer (the mode map, the infinity record, a single key) leaves its zeros in place.
// Nothing is created by reading, which keeps the method const.
InfinityBests UserData::InfinityBest() const {
    InfinityBests best;
    const auto& modes = ThePackedUserData_.GameModeIntDict;
    if (!modes) return best;
    auto rec = modes->find(GameModeType::Infinity);
    if (rec == modes->end() || !rec->second) return best;
    if (auto it = rec->second->find("BestScore"); it != rec->second->end()) best.BestScore = it->second;
    if (auto it = rec->second->find("BestTurn"); it != rec->second->end()) best.BestTurn = it->second;
    return best;
}

// Creates the missing layers, then replaces both values without comparing them to the old ones:
// writing 300 over a best of 500 stores 300. The caller decides whether a result is a new best.
// Other keys in the record are kept.
void UserData::SetInfinityBest(const InfinityBests& best) {
    auto& modes = ThePackedUserData_.GameModeIntDict;
    if (!modes) modes.emplace();
    auto& rec = (*modes)[GameModeType::Infinity];
    if (!rec) rec.emplace();
    (*rec)["BestScore"] = best.BestScore;
    (*rec)["BestTurn"] = best.BestTurn;
    PropertyChanged();
}

// Without a service record the day is dropped; no record is made for it.
void UserData::SetDailyRewardDay(int32_t day) {
    if (auto& service = ThePackedUserData_.ThePackedServiceData) service->SetDailyRewardDay(day);
}

void UserData::SetDailyRewardDayResetTimeStamp(int64_t ticks) {
    if (auto& service = ThePackedUserData_.ThePackedServiceData) service->SetDailyRewardDayResetTimeStamp(ticks);
}

void UserData::SetLastPlayedStageIndex(int32_t stageIndex) {
    if (auto& personal = ThePackedUserData_.ThePackedUserPersonalData) {
        personal->SetLastPlayedStageIndex(stageIndex);
        StageProgressChangedEvent().invoke();
    }
}

void UserData::AddMissingStageRecords(const std::vector<codec::Text>& stageIDs) {
    auto& pd = ThePackedUserData_;
    if (!pd.ThePackedUserStageInfo) pd.ThePackedUserStageInfo.emplace();
    auto& recs = *pd.ThePackedUserStageInfo;
    // Every position below i is already in the list when i is reached, so an append always lands
    // at index i. With two slots, the second empty, and four IDs: 0 is skipped, 1 is filled in
    // place, 2 and 3 are appended.
    for (size_t i = 0; i < stageIDs.size(); ++i) {
        if (i < recs.size() && recs[i]) continue;
        PackedUserStageInfo rec;
        rec.SetStageIndex(static_cast<int>(i));
        rec.SetStageID(stageIDs[i]);
        rec.SetClearCount(1);
        rec.SetClearRank(1);
        // Attached after the fields are set, so filling the record does not call back into the
        // store. The callback holds this store's address, so the record must not be used after the
        // store is gone.
        rec.PropertyChanged = [this] { PropertyChanged(); };
        if (i < recs.size())
            recs[i] = std::move(rec);
        else
            recs.emplace_back(std::move(rec));
    }
    pd.UpdateUserStageInfoDict();
    StageProgressChangedEvent().invoke();
}

// Added at the back while DropOldestWaitingPurchase takes from the front, which keeps the
// purchases in order of completion. The local-only flag is set because this queue is not part of
// the player state.
void UserData::QueueWaitingPurchase(PaymentData record) {
    auto& queue = ThePackedLocalOnlyData_.ThePackedMarketProductResultQueue;
    if (!queue) queue.emplace();
    if (!queue->TheQueue) queue->TheQueue.emplace();
    queue->TheQueue->push_back(std::move(record));
    DirtyLocalOnlyData();
}

void UserData::DropOldestWaitingPurchase() {
    auto& queue = ThePackedLocalOnlyData_.ThePackedMarketProductResultQueue;
    // With nothing waiting, the method returns before the flag is set, so no write is caused.
    if (!queue || !queue->TheQueue || queue->TheQueue->empty()) return;
    queue->TheQueue->pop_front();
    DirtyLocalOnlyData();
}

bool UserData::HasBall(std::string_view id) {
    return entry(MutableInventoryList(UnifiedInventoryItemType::BallInventory), id) != nullptr;
}

// The ownership check keeps each ball in the list once, so repeating a grant changes nothing and
// causes no write.
bool UserData::AddBallInventory(std::string_view id) {
    if (HasBall(id)) return false;
    PackedUnifiedInventoryItem ball;
    ball.ItemType = UnifiedInventoryItemType::BallInventory;
    ball.ID = std::string(id);
    MutableInventoryList(UnifiedInventoryItemType::BallInventory).push_back(ball);
    PropertyChanged();
    return true;
}

bool UserData::SelectBall(std::string_view id) {
    auto& personal = ThePackedUserData_.ThePackedUserPersonalData;
    if (!personal || !HasBall(id)) return false;
    personal->SetSelectedBallID(std::string(id));
    PropertyChanged();
    return true;
}

bool UserData::RaiseLastWillPlayStageIndex(int stageIndex) {
    auto& personal = ThePackedUserData_.ThePackedUserPersonalData;
    // An equal index counts as not further: with 7 stored, 7 returns false and 8 is stored. The
    // value therefore never goes down through this method.
    if (!personal || personal->LastWillPlayStageIndex >= stageIndex) return false;
    personal->LastWillPlayStageIndex = stageIndex;
    PropertyChanged();
    StageProgressChangedEvent().invoke();
    return true;
}

bool UserData::ClearLastPurchaseAndGoldUseTimeStamp() {
    auto& personal = ThePackedUserData_.ThePackedUserPersonalData;
    // Zero and negative stamps both count as clear, so repeated calls do not mark the state dirty
    // again.
    if (!personal || personal->LastPurchaseAndGoldUseTimeStamp <= 0) return false;
    personal->LastPurchaseAndGoldUseTimeStamp = 0;
    PropertyChanged();
    return true;
}

// The stars are only counted here; the star currency is left untouched, so crediting the result is
// up to the caller. stageIndex must not be negative, since it indexes the list directly.
int UserData::RecordStageClear(int stageIndex, const codec::Text& stageID, int rank,
                               const std::function<codec::Text(int)>& skippedStageID) {
    auto& pd = ThePackedUserData_;
    if (!pd.ThePackedUserStageInfo) pd.ThePackedUserStageInfo.emplace();
    auto& recs = *pd.ThePackedUserStageInfo;
    // Taken before the loop appends anything, so it stays the first missing position while the
    // list grows.
    const int recordCount = static_cast<int>(recs.size());
    int newStars = 0;
    if (stageIndex < recordCount && recs[stageIndex]) {
        auto& r = *recs[stageIndex];
        // Only an improvement earns stars: going from rank 1 to 3 gives 2, while replaying a rank
        // 3 stage at rank 2 gives 0 and keeps rank 3. The clear is counted either way.
        if (rank > r.ClearRank()) {
            newStars = rank - r.ClearRank();
            r.SetClearRank(rank);
        }
        r.SetClearCount(r.ClearCount() + 1);
    } else {
        // Fills the gap so that a record's position equals its stage index. With 3 records,
        // clearing stage 5 at rank 3 adds positions 3 and 4 at rank 1 and position 5 at rank 3,
        // for 5 new stars.
        for (int pos = recordCount; pos <= stageIndex; ++pos) {
            PackedUserStageInfo n;
            n.SetStageIndex(pos);
            n.SetClearCount(1);
            const bool played = pos == stageIndex;
            if (played)
                n.SetStageID(stageID);
            else if (skippedStageID)
                n.SetStageID(skippedStageID(pos));
            n.SetClearRank(played ? rank : 1);
            n.PropertyChanged = [this] { PropertyChanged(); };
            recs.emplace_back(std::move(n));
            std::string error;
            // A failure is logged and the loop goes on; the record already appended stays in the
            // list and its stars still count.
            if (!pd.UpdateUserStageInfoDict(&error)) engine::logError("stage records: ", error);
            newStars += played ? rank : 1;
        }
    }
    PropertyChanged();
    StageProgressChangedEvent().invoke();
    return newStars;
}
