/*
 * Fills the stage's table of callbacks with functions that forward to the ad manager and the level
 * report. The managers are looked up when a callback runs, so connecting touches neither of them.
 */
#include "services/stage_service_links.hpp"

#include "engine/core/log.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/level_report/account_manager.hpp"
#include "stage/stage_links.hpp"

void ConnectStageServices() {
    auto& links = StageLinks::Get();
    links.IsRewardVideoLoaded = [] { return AdsManager::Instance().IsRewardVideoLoaded(); };
    links.ShowRewardVideo = [](std::function<void(bool)> onResult) {
        auto& ads = AdsManager::Instance();
        // The slot is cleared by the callback itself, whatever the result.
        ads.OnRewardVideoSucess = [onResult](bool earned) {
            AdsManager::Instance().OnRewardVideoSucess = nullptr;
            if (onResult) onResult(earned);
        };
        // Called last, so that a result reported from inside this call already finds the callback
        // in its slot.
        ads.ShowVideoAds();
    };
    links.IsShowingAd = [] {
        auto& ads = AdsManager::Instance();
        return ads.IsShowingInterstitial || ads.IsShowingRewardBasedVideo;
    };
    links.LevelSet = [](const LevelReport& r) {
        // The item counts are passed by position, so ItemUseCounts needs at least five entries.
        // The result goes to the log only; play is not told of it.
        AccountManager::Instance().LevelSet(
            r.BundleID, r.MUID, r.Version, r.Level, r.IsSuccess, r.BallCount, r.TurnCount, r.BallDataID,
            r.LevelGold, std::string(), r.Nation, r.LastChanceCount, r.DestroyedBlockCount, r.TotalBlockCount,
            r.Score, r.ItemUseCounts[0], r.ItemUseCounts[1], r.ItemUseCounts[2], r.ItemUseCounts[3],
            r.ItemUseCounts[4],
            [](bool ok) { engine::logInfo("AccountManager.LevelSet result: ", ok ? "True" : "False"); });
    };
}
