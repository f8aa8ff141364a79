// The interstitial gate of normal stage starts: an interstitial every AdShowPlayCount plays, never on
// the first stage or for a player without ads.
#include <algorithm>
#include <limits>

#include "data/user_data.hpp"
#include "foundation/upward.hpp"

void UserData::CheckAdsPlay(std::function<void()> closeAction, bool isFirstStage) {
    auto& services = Services();
    // The remote spacing is clamped to what the counters can hold; all arithmetic is 64-bit.
    int64_t spacing = services.AdShowPlayCount();
    spacing = std::clamp<int64_t>(spacing, 1, std::numeric_limits<int32_t>::max());
    if (!lastAdsPlayCount_) lastAdsPlayCount_ = 1 - spacing;
    auto run = [&closeAction] {
        if (closeAction) closeAction();
    };
    if (IsRemoveAD() || isFirstStage) {
        run();
        return;
    }
    auto* ads = services.Ads();
    if (ads && ads->IsGameInterstitialLoaded() &&
        static_cast<int64_t>(GamePlayCount) - *lastAdsPlayCount_ >= spacing) {
        ads->ShowGameInterstitial([closeAction] {
            if (closeAction) closeAction();
        });
        lastAdsPlayCount_ = GamePlayCount;
        return;
    }
    run();
}
