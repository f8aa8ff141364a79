#pragma once
// What the result screens, the last-chance offer and the in-game popups share: the rules of the end
// of a play that tests check on their own, and the few calls into play and the screen flow.
#include <cstdint>
#include <functional>
#include <string>

#include "data/user_data.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/platform/ads_stand_in.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {
class Button;
}
class KLWorld;
class UIPopupPanel;
class UIGameMainPanel;
struct GameSettingData;
struct StageData;

namespace PlayPopupKit {

// ---- rules

// The stage after `stageIndex`; the last row wraps to the first.
int NextStageIndex(int stageIndex, int stageCount);
// When the result screen's star `index` (0..2) lights after it opens; below 0 when it stays off.
float StarOnDelay(int index, int clearRank);
// The count-up's value at `elapsed` of a phase `period` long, from `begin` to `end`.
int CountUpValue(int64_t begin, int64_t end, float elapsed, float period);

enum class LastChanceOffer { Ad, GoldDiscount, Gold };
// The offer for this play's last-chance count and whether today's ad for the mode is spent.
LastChanceOffer PickLastChanceOffer(int lastChanceCount, bool adUsedToday);
// The gold price of a count's offer (600 for the second chance, 900 later).
int LastChanceGoldPrice(int lastChanceCount);
// The player pays only with strictly more gold than the price.
bool CanPayLastChance(int64_t gold, int price);

// Raises the stored infinity bests to this run; true when either changed.
using InfinityBest = InfinityBests;
bool RaiseInfinityBest(InfinityBest& best, int score, int turnCount);

// ---- reads

KLWorld* World();
UIGameMainPanel* Hud();
const GameSettingData* GameSetting();
// The gold a rewarded ad of a result screen gives (the first gold product's quantity).
int AdGoldAmount();
int StageCount();
int64_t Stars();
bool InGameState();

// ---- acts

// The rewarded ad as the popups use it (the ad manager's); tests put scripted answers in its place.
bool RewardLoaded();
// `pays` is what the ad's card tells the player it pays.
void ShowReward(engine::AdReward pays, std::function<void(bool earned)> onResult);
struct RewardedAd {
    std::function<bool()> loaded;
    std::function<void(std::function<void(bool)>)> show;
};
void SetRewardedAdForTests(RewardedAd ad);

void ActivateAndOpen(UIPopupPanel* popup);
void PlaySFX(int id);
// The result screens' stage line: the stage caption of the player's language with the stage's
// number, as the display shows it (its localized text component formats it).
void ShowStageCaption(engine::ui::Text* text);
// A gold fly-out from a world position to the gold counter, through the menu's director.
void QueueGoldFlight(int64_t quantity, engine::Vec3 from);
// The world position of the last selected UI object (reward fly-outs start there).
engine::Vec3 LastSelectedPosition();
void GoToMain();
// Takes a result screen down; unless a new play follows, the play ends and the menu comes back.
void CloseResultScreen(UIPopupPanel* screen, bool newPlayFollows);
// Ends the world and, on the next frame, passes the interstitial gate into `next`.
void RestartThroughGate(engine::GameObject* host, std::function<void()> next, bool isFirstStage);

// The free gold of a result screen for a rewarded ad: the button waits while the ad shows, comes back
// without a reward and stays off after one. The success screen logs the service event.
void OfferAdGold(engine::ui::Button* button, bool logServiceEvent);

// The display's gold counter over a popup during play; put back as it was found.
class GoldCounterLift {
public:
    void Lift();
    void Drop();
    bool lifted() const { return lifted_; }

private:
    bool lifted_ = false;
    bool wasActive_ = true;
};

}  // namespace PlayPopupKit
