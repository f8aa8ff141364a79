/*
 * Backs the end-of-play and in-game popups with small stateless rules, null-tolerant reads of
 * shared managers, and actions that drive the screen flow. The rules take plain numbers, so they
 * run without a scene, while the reads fall back to null, zero or false when a manager is absent.
 * Result screens leave through CloseResultScreen or RestartThroughGate, which both end the world
 * before what follows it. Rewarded gold runs from RewardLoaded through ShowReward to its callback,
 * which pays the player and queues the flight. The state kept here is the replaceable ad hooks and
 * what a GoldCounterLift remembers between Lift and Drop.
 */
#include "stage/popups/play_popup_kit.hpp"

#include <algorithm>
#include <cmath>

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/tween.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

namespace PlayPopupKit {
namespace {
// Checks for the instance before asking for it, so callers handle a missing user with a plain null
// test.
UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}
}  // namespace

// With 10 stages, index 8 gives 9, and index 9 gives 10, which is past the end and becomes 0. An
// empty table or a negative result also gives 0.
int NextStageIndex(int stageIndex, int stageCount) {
    if (stageCount <= 0) return 0;
    const int next = stageIndex + 1;
    return next >= stageCount || next < 0 ? 0 : next;
}

// For a rank of 2, star 0 lights at 0.7, star 1 at 1.1, and star 2 gets -1 and stays off.
float StarOnDelay(int index, int clearRank) {
    return index < clearRank ? 0.7f + 0.4f * static_cast<float>(index) : -1.0f;
}

// Going from 100 to 250 over a period of 2, an elapsed 0.5 gives 137.5, cut to 137. Once the
// period is over, or when it is not positive, the exact end is returned without interpolation.
// Negative elapsed time counts as 0.
int CountUpValue(int64_t begin, int64_t end, float elapsed, float period) {
    if (period <= 0 || elapsed >= period) return static_cast<int>(end);
    const double t = std::max(0.0f, elapsed) / period;
    return static_cast<int>(std::trunc(static_cast<double>(begin) + static_cast<double>(end - begin) * t));
}

// The ad is offered just for count 0, and a spent ad turns that offer into the discount. Counts
// other than 0 and 1 get the plain gold offer.
LastChanceOffer PickLastChanceOffer(int lastChanceCount, bool adUsedToday) {
    if (lastChanceCount == 0) return adUsedToday ? LastChanceOffer::GoldDiscount : LastChanceOffer::Ad;
    if (lastChanceCount == 1) return LastChanceOffer::GoldDiscount;
    return LastChanceOffer::Gold;
}

int LastChanceGoldPrice(int lastChanceCount) {
    return lastChanceCount == 1 ? Constant::LastChanceGoldDiscountQuantity : Constant::LastChanceGoldQuantity;
}

bool CanPayLastChance(int64_t gold, int price) {
    return gold > price;
}

// The two records rise independently, so the stored pair may come from different runs. The turn
// count is stored one higher: a turnCount of 4 competes, and is saved, as 5.
bool RaiseInfinityBest(InfinityBest& best, int score, int turnCount) {
    bool changed = false;
    if (best.BestScore < score) {
        best.BestScore = score;
        changed = true;
    }
    if (best.BestTurn < turnCount + 1) {
        best.BestTurn = turnCount + 1;
        changed = true;
    }
    return changed;
}

// The pointer is borrowed from the game manager. Fetch it again after anything that may end the
// world, rather than keeping it.
KLWorld* World() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->TheWorld.get() : nullptr;
}

// The game manager's display wins; the stage scene's panel is the fallback when the manager or its
// link is missing.
UIGameMainPanel* Hud() {
    if (GameManager* gm = GameManager::Instance(); gm && gm->TheHud) return gm->TheHud.get();
    auto* play = StageSceneInstances::Instance();
    return play ? play->TheUIGameMainPanel.get() : nullptr;
}

// Points into the data manager's own collection, so the caller must not free it.
const GameSettingData* GameSetting() {
    if (DataManager::IsInstanceNull()) return nullptr;
    const auto& s = DataManager::Instance()->RawGameSettingDataCollection.DataSingle;
    return s ? &*s : nullptr;
}

// A missing manager, table or first row yields 0, and QueueGoldFlight ignores that amount.
int AdGoldAmount() {
    if (DataManager::IsInstanceNull()) return 0;
    const auto& gold = DataManager::Instance()->RawMarketDataCollection.GoldTypeArray;
    return gold && !gold->empty() && (*gold)[0] ? (*gold)[0]->RewardQuantity : 0;
}

int StageCount() {
    if (DataManager::IsInstanceNull()) return 0;
    const auto& rows = DataManager::Instance()->RawStageDataCollection.DataArray;
    return rows ? static_cast<int>(rows->size()) : 0;
}

// Keeps the low 32 bits and reads them as a signed number: 0x100000005 becomes 5, and 0xffffffff
// becomes -1.
int64_t Stars() {
    UserData* u = player();
    return u ? static_cast<int64_t>(static_cast<int32_t>(u->Stars() & 0xffffffff)) : 0;
}

bool InGameState() {
    return !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
}

// The object is switched on first, so Open runs on a popup whose own object is already active.
void ActivateAndOpen(UIPopupPanel* popup) {
    if (!popup) return;
    popup->gameObject()->setActive(true);
    popup->Open();
}

void PlaySFX(int id) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(id, 1);
}

// This does not credit gold itself; OfferAdGold calls AddGold separately. Without a gold entry the
// item in the message keeps its default, and the quantity is narrowed to int.
void QueueGoldFlight(int64_t quantity, engine::Vec3 from) {
    if (quantity <= 0 || SceneStateManager::IsInstanceNull()) return;
    UserRewardInfo info;
    if (UserData* u = player())
        if (auto gold = u->GoldEntry()) info.InventoryItem = *gold;
    info.SubType = 0;
    info.Quantity = static_cast<int>(quantity);
    info.FromPos = from;
    StageLinks::Get().DoUserRewardDirector(info);
}

// Falls back to the origin when nothing is selected or the application manager is gone, so a
// flight still has a start point.
engine::Vec3 LastSelectedPosition() {
    if (ApplicationManager::IsInstanceNull()) return {0, 0, 0};
    auto& go = ApplicationManager::Instance()->LastSelectedGO;
    return go ? go->transform().position() : engine::Vec3{0, 0, 0};
}

void GoToMain() {
    if (SceneStateManager::IsInstanceNull()) return;
    SceneChangeStateMessage m;
    m.TheSceneState = SceneState::Main;
    SceneStateManager::Instance()->SendMessage(m);
}

// The screen must not be null. When a new play follows, the world is left for the restart path to
// end; otherwise it is ended here before the menu is requested.
void CloseResultScreen(UIPopupPanel* screen, bool newPlayFollows) {
    screen->PopupClose();
    screen->gameObject()->setActive(false);
    if (newPlayFollows) return;
    if (KLWorld* w = World()) w->TerminateWorld();
    GoToMain();
}

// The old world ends at once, while the new play waits for the next frame and the gate. A caller
// must therefore read what it needs from the world before calling this.
void RestartThroughGate(engine::GameObject* host, std::function<void()> next, bool isFirstStage) {
    if (KLWorld* w = World()) w->TerminateWorld();
    // The gate may show an ad; the play starts from its continuation, one frame on, unless the
    // player left for the menu meanwhile.
    engine::callNextFrame(host, [next = SceneStateManager::WhileThisEntryLasts(std::move(next)), isFirstStage] {
        // Without user data there is no gate to ask, so the continuation runs directly.
        if (UserData* u = player())
            u->CheckAdsPlay(next, isFirstStage);
        else if (next)
            next();
    });
}

namespace {
// A function-local static, built on first use and shared by RewardLoaded and ShowReward.
RewardedAd& rewardedAd() {
    static RewardedAd ad;
    return ad;
}
}  // namespace

void SetRewardedAdForTests(RewardedAd ad) {
    rewardedAd() = std::move(ad);
}

// The two hooks are tested separately, so a test that sets just one still reaches the ad manager
// through the other.
bool RewardLoaded() {
    if (rewardedAd().loaded) return rewardedAd().loaded();
    return AdsManager::Instance().IsRewardVideoLoaded();
}

// A scripted show receives the result callback but not the reward description.
void ShowReward(engine::AdReward pays, std::function<void(bool earned)> onResult) {
    if (rewardedAd().show) {
        rewardedAd().show(std::move(onResult));
        return;
    }
    AdsManager::Instance().ShowVideoAds(std::move(pays), std::move(onResult));
}

void OfferAdGold(engine::ui::Button* button, bool logServiceEvent) {
    if (!RewardLoaded()) return;
    // Disabled before the ad starts, so a second press cannot begin another offer while the result
    // is pending.
    if (button) button->interactable = false;
    engine::Ref<engine::ui::Button> ref(button);
    // Read once and captured, so the amount named on the ad is the amount paid even if the data
    // changes meanwhile.
    const int amount = AdGoldAmount();
    ShowReward({"gold", amount}, [ref, logServiceEvent, amount](bool earned) {
        if (!earned) {
            if (ref) ref->interactable = true;
            return;
        }
        if (logServiceEvent && !ApplicationManager::IsInstanceNull())
            ApplicationManager::Instance()->LogEventService("Etc", "free_result");
        if (UserData* u = player()) u->AddGold(amount, GoldArrival::ByFlyOut);
        // The start point is read when the result arrives, not when the button was pressed.
        QueueGoldFlight(amount, LastSelectedPosition());
    });
}

// Ignored while already lifted, because a second pass would record the counter as active and lose
// its earlier state.
void GoldCounterLift::Lift() {
    UIGameMainPanel* h = Hud();
    if (!h || !InGameState() || lifted_) return;
    if (h->GoldBtnCanvas) {
        wasActive_ = h->GoldBtnCanvas->gameObject()->activeSelf();
        h->GoldBtnCanvas->gameObject()->setActive(true);
    }
    h->OverayGoldBtn(true, false);
    lifted_ = true;
}

// Does not check the game state, so a lifted counter is put back even after play has been left.
// The flag is cleared even without a display, which lets a later Lift work again.
void GoldCounterLift::Drop() {
    UIGameMainPanel* h = Hud();
    if (!lifted_) return;
    lifted_ = false;
    if (!h) return;
    if (h->GoldBtnCanvas) h->GoldBtnCanvas->gameObject()->setActive(wasActive_);
    h->OverayGoldBtn(false, true);
}

// Stage indexes start at 0, so index 4 shows as 5. A text without the localizing component shows
// the bare number.
void ShowStageCaption(engine::ui::Text* text) {
    if (!text) return;
    GameManager* gm = GameManager::Instance();
    const int number = (gm ? gm->StageIndex : 0) + 1;
    if (auto* loc = text->gameObject()->getComponent<LocalizeTMText>())
        loc->ForceKeyChangeWithFormat("RESULT_STAGE", {FormatArg(number)});
    else
        text->text = std::to_string(number);
}

}  // namespace PlayPopupKit
