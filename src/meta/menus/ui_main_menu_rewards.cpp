// The menu's reward fly-outs, gold arrivals, toasts and the buttons that leave the menu.
#include <algorithm>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/link_opener.hpp"
#include "foundation/composite_format.hpp"
#include "foundation/selector.hpp"
#include "foundation/sound_manager.hpp"
#include "foundation/upward.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_common_notification.hpp"
#include "meta/menus/ui_get_reward_info_item_panel.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"

// Default used when nothing is connected: `info` is ignored and `onArrive` runs before Launch
// returns. The null test matters because DirectorUserRewardInfo passes an empty function for
// rewards that are neither a game item nor gold.
void RewardIconLauncher::Launch(const UserRewardInfo&, std::function<void()> onArrive) {
    if (onArrive) onArrive();
}

namespace {
constexpr float kRewardInfoDrop = 0.8f;  // world units
}  // namespace

// Falls back to plain digits when the formatter yields no value, so a caller gets a usable string
// either way: 1500 gives "1,500", or "1500" on the fallback.
std::string GroupedThousands(int64_t value) {
    return FormatNumber(FormatArg(value), "#,##0").value_or(std::to_string(value));
}

// Takes `info` by value because it may overwrite TargetPos before queueing the copy. Nothing flies
// here: the entry waits in UserRewardInfoQueue, and DirectorUserRewardInfo is what launches icons.
void UIMainMenuPanel::DoUserRewardDirector(UserRewardInfo info) {
    const auto type = info.InventoryItem.ItemType;
    if ((type == UnifiedInventoryItemType::GameItem || type == UnifiedInventoryItemType::Currency) &&
        !SceneStateManager::IsInstanceNull()) {
        const SceneState state = SceneStateManager::Instance()->TheState;
        // The target follows the current state: the game display's gold icon in play, this menu's
        // own icon in Main. In another state, or for another item type, the caller's TargetPos is
        // queued unchanged.
        if (state == SceneState::Game) {
            auto* display = GameDisplay();
            info.TargetPos = WorldPositionOf(display && display->GoldIconImage ? display->GoldIconImage->gameObject() : nullptr);
        } else if (state == SceneState::Main) {
            info.TargetPos = WorldPositionOf(GoldIconImage ? GoldIconImage->gameObject() : nullptr);
        }
    }
    SceneStateManager::Instance()->UserRewardInfoQueue.push_back(info);
}

// Turns one reward into a staggered burst of icons. The icons of a burst share the same `info` and
// the same arrival callback, so that callback must cope with running n times for one reward.
void UIMainMenuPanel::DirectorUserRewardInfo(const UserRewardInfo& info) {
    const auto type = info.InventoryItem.ItemType;
    const bool isItem = type == UnifiedInventoryItemType::GameItem;
    // Gold is the currency with SubType 0. Other currencies count as neither item nor gold, so
    // they launch one icon per unit and land with no callback.
    const bool isGold = type == UnifiedInventoryItemType::Currency && info.SubType == 0;
    const int n = RewardFlyOutCount(isItem, isGold, info.Quantity);
    // The icons land after this call has returned, when the menu may be gone, so the callbacks
    // hold a Ref and test it on arrival. The item callback still plays its sound without a menu.
    engine::Ref<UIMainMenuPanel> self = this;
    std::function<void()> onArrive;
    if (isItem) {
        onArrive = [self] {
            if (auto* menu = self.get()) SetAnimatorTrigger(menu->GoldAnimatorForState(), "Pop");
            SoundManager::Instance()->PlaySFX(Constant::AudEffID_UserRewardGet, 1);
        };
    } else if (isGold) {
        // Each gold icon that lands calls this, but the first one to see the new total shows the
        // whole gain. Later ones find no difference and just pop the counter.
        onArrive = [self] {
            if (auto* menu = self.get()) menu->OnChangeCurrencyGold();
        };
    }
    // Icon i starts at i * 0.0334 s: 700 gold makes 7 icons, the first with no delay and the last
    // after about 0.2 s. The lambda copies `info` and `onArrive` because the reference parameter
    // may be dead by then, and it looks up the launcher at launch time.
    for (int i = 0; i < n; ++i)
        engine::delayedCall(gameObject(), float(i) * kFlyOutInterval,
                            [info, onArrive] { Upward<RewardIconLauncher>::Get().Launch(info, onArrive); });
}

// Brings the shown gold up to the player state and announces the difference. With 1000 shown last
// and 1500 in the state, d is 500: the sound plays, a "+500" label opens and the counter goes to
// 1500. Without a gain the animator pops and nothing else changes, `_prevCurrencyGold` included.
void UIMainMenuPanel::OnChangeCurrencyGold() {
    SetAnimatorTrigger(GoldAnimatorForState(), "Pop");
    const int64_t gold = UserData::IsInstanceNull() ? 0 : UserData::Instance()->Gold();
    const int32_t d = int32_t(gold - _prevCurrencyGold);
    if (d <= 0) return;
    SoundManager::Instance()->PlaySFX(Constant::AudEffID_UserRewardGet, 1);
    auto* reg = SceneInstanceManager::Instance();
    if (reg && reg->GetRewardInfoItemPool) {
        auto* root = reg->GetRewardInfoItemRoot ? reg->GetRewardInfoItemRoot->gameObject() : nullptr;
        // The label is optional: with no pool, no free object or no panel component on it, the
        // counter below is still updated.
        if (auto* go = reg->GetRewardInfoItemPool->take({}, 0, root))
            if (auto* label = go->getComponent<UIGetRewardInfoItemPanel>()) {
                const engine::Vec3 at = WorldPositionOf(GoldQuantityText ? GoldQuantityText->gameObject() : nullptr);
                // Just under the counter: the counter sits at the top edge, so a label above it would be off screen.
                const FormatArg amount(d);
                // d is positive here, so the first section of the format applies and 1500 reads
                // "+1,500". A format failure opens the label blank.
                label->Open({at.x, at.y - kRewardInfoDrop, at.z}, 0,
                            CompositeFormat("+{0:#,##0;''}", std::span(&amount, 1)).value_or(""));
            }
    }
    // Moving the baseline is what keeps the remaining icons of a burst from announcing the same
    // gain again.
    _prevCurrencyGold = gold;
    UpdateGoldQuantityText(gold);
}

// Shared path of both public variants. `text` is a localization key when `localize` is set,
// otherwise the message itself. Without a registry or pool the call does nothing.
void UIMainMenuPanel::ShowNotify(const std::string& text, bool localize, engine::Color contentsColor,
                                 float showPeriod, NotificationType pType, float scale, float holdOffsetY) {
    auto* reg = SceneInstanceManager::Instance();
    if (!reg || !reg->UICommonNotificationPool) return;
    auto& open = UICommonNotification::AllNotify();
    // Idle plus in-use is the pool's whole size. Once that many toasts are open, the front one is
    // closed before a new one is taken. The empty test comes first because a pool of size 0 would
    // pass the comparison and front() needs an element.
    if (!open.empty() && open.size() >= reg->UICommonNotificationPool->idleCount() + reg->UICommonNotificationPool->inUseCount())
        if (auto* oldest = open.front().get()) oldest->Close();
    auto* root = reg->UICommonNotificationRoot ? reg->UICommonNotificationRoot->gameObject() : nullptr;
    auto* go = reg->UICommonNotificationPool->take({}, 0, root);
    auto* toast = go ? go->getComponent<UICommonNotification>() : nullptr;
    if (!toast) return;
    // Drawn under the older toasts: it starts where they are and shows as they slide up off it.
    go->setSiblingIndex(0);
    // Open first receives the raw key as its text, so SetLocalizedKey has to come after it to
    // replace that with the localized entry.
    toast->Open(text, contentsColor, showPeriod, pType, scale, holdOffsetY);
    if (localize) toast->SetLocalizedKey(text);
}

void UIMainMenuPanel::ShowNotifyLocKey(const std::string& locKey, engine::Color contentsColor, float showPeriod,
                                       NotificationType pType, float scale, float holdOffsetY) {
    ShowNotify(locKey, true, contentsColor, showPeriod, pType, scale, holdOffsetY);
}

void UIMainMenuPanel::ShowNotifyMessage(const std::string& text, engine::Color contentsColor, float showPeriod,
                                        NotificationType pType, float scale, float holdOffsetY) {
    ShowNotify(text, false, contentsColor, showPeriod, pType, scale, holdOffsetY);
}

void UIMainMenuPanel::OnClickADFreeGold() {
    auto& ads = AdsManager::Instance();
    // Without a loaded video the click has no effect and the button stays visible. Otherwise the
    // button is hidden before the ad starts, so it cannot be clicked a second time meanwhile.
    if (!ads.IsRewardVideoLoaded()) return;
    if (auto* b = ADFreeGoldBtn.get()) b->gameObject()->setActive(false);
    engine::Ref<UIMainMenuPanel> self = this;
    // The amount comes from the first gold entry of the market data and stays 0 if that data is
    // absent. It is read once, so the ad request and the later payout use the same number.
    int amount = 0;
    if (!DataManager::IsInstanceNull()) {
        const auto& golds = DataManager::Instance()->RawMarketDataCollection.GoldTypeArray;
        if (golds && !golds->empty() && golds->front()) amount = golds->front()->RewardQuantity;
    }
    // Runs when the ad reports its result, so it captures by value. The gold is booked first and
    // does not depend on the menu; a missing menu or gold entry just skips the fly-out. Booking
    // before flying lets OnChangeCurrencyGold read the new total when an icon lands.
    auto onResult = [self, amount](bool isSuccess) {
        if (!isSuccess || UserData::IsInstanceNull()) return;
        ApplicationManager::Instance()->LogEventService("Etc", "free_main");
        UserData::Instance()->SetMainMenuFreeGold(true);
        UserData::Instance()->AddGold(amount, GoldArrival::ByFlyOut);
        auto gold = GoldEntry();
        auto* menu = self.get();
        if (!gold || !menu) return;
        UserRewardInfo info;
        info.InventoryItem = *gold;
        info.Quantity = amount;
        // The fly-out starts at the last selected object; the target is left for
        // DoUserRewardDirector to fill in.
        info.FromPos = WorldPositionOf(ApplicationManager::Instance()->LastSelectedGO.get());
        menu->DoUserRewardDirector(info);
    };
    ads.ShowVideoAds({"gold", amount}, std::move(onResult));
}

void UIMainMenuPanel::OnClickShare() {
    auto& keys = kShareLocKeys();
    // Shuffles the shared static list in place and takes its front, which gives a random message
    // per click. The list's order therefore does not survive a click.
    SelectorExt::ShuffleList(keys);
    const std::string key = keys.empty() ? std::string() : keys.front();
    std::optional<std::string> subject;
    if (!DataManager::IsInstanceNull() && !UserData::IsInstanceNull()) {
        const auto& dict = DataManager::Instance()->RawLocalizationDataCollection.LocalizationDataDict;
        const auto lang = static_cast<SystemLanguage>(UserData::Instance()->LastLanguage());
        // The text is found in two steps, key and then language, with null tests on the way. A
        // miss at any step leaves `subject` unset, and the share is dropped with a log line.
        if (dict)
            if (auto it = dict->find(key); it != dict->end() && it->second && it->second->Text)
                if (auto t = it->second->Text->find(lang); t != it->second->Text->end() && t->second) subject = *t->second;
    }
    if (!subject) {
        engine::logWarning("menu: no share text for ", key, " in the player's language; nothing shared");
        return;
    }
    engine::LinkOpener::shared().share(*subject, Constant::URL_ShareGameAndroid(), "Share Via");
}

void UIMainMenuPanel::OnClickMoreGame() {
    engine::LinkOpener::shared().open(Constant::URL_MoreGameAndroid());
}

// Leaves the menu by message instead of switching state itself. IntValue keeps its default, since
// no stage is chosen here, unlike the stage buttons.
void UIMainMenuPanel::OnClickInfinity() {
    SceneChangeStateMessage msg;
    msg.TheSceneState = SceneState::Game;
    msg.TheGameModeType = GameModeType::Infinity;
    SceneStateManager::Instance()->SendMessage(msg);
}

// The configured gold amount goes along with the request, or 0 if the settings are not there. A
// false result from OpenStarReward is just logged.
void UIMainMenuPanel::OnClickStarReward() {
    int64_t gold = 0;
    if (!DataManager::IsInstanceNull())
        if (const auto& setting = DataManager::Instance()->RawGameSettingDataCollection.DataSingle)
            gold = setting->MainReward_StarRewardGoldQuantity;
    if (!SceneStateManager::Services().OpenStarReward(gold))
        engine::logInfo("menu: the star reward is not in this game yet");
}
