/*
 * Draws the board of day slots and pays out the current day's bundle. Opening reads the stored day
 * index and fills each slot from the daily reward table; both buttons lead to Close, which starts
 * a claim routine instead of hiding the board. That routine plays the stamp, grants the rewards,
 * moves the day index on and hides the board last. A doubled claim takes the same path, with a
 * flag set by the ad's result before Close runs.
 */
#include "meta/menus/ui_daily_reward_panel.hpp"

#include <algorithm>

#include "app/application_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/sound_manager.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/ads/ads_manager.hpp"

// Both arguments count from 0: with today at 2, slots 0 and 1 are Taken, 2 is Today and 3 onwards
// are ToCome. Once the cycle wraps to 0 no slot is Taken.
DailySlotState DailySlotStateFor(int slot, int today) {
    if (slot < today) return DailySlotState::Taken;
    if (slot == today) return DailySlotState::Today;
    return DailySlotState::ToCome;
}

namespace {

// Null without a user store or a service record. Open and the claim then work with day 0, and the
// claim leaves the stored day alone.
const PackedServiceData* serviceData() {
    if (UserData::IsInstanceNull()) return nullptr;
    auto& service = UserData::Instance()->ThePackedUserData().ThePackedServiceData;
    return service ? &*service : nullptr;
}

}  // namespace

void UIDailyRewardSlot::visitFields(engine::FieldVisitor& v) {
    v.field("FrameImage", FrameImage);
    v.field("TodayImage", TodayImage);
    v.field("GetBGImage", GetBGImage);
    v.field("DayTextLoc", DayTextLoc);
    v.field("GoldRoot", GoldRoot);
    v.field("ItemRoot", ItemRoot);
    v.field("GoldQuantityText", GoldQuantityText);
    v.field("ItemQuantityText", ItemQuantityText);
    v.field("ItemIconImage", ItemIconImage);
    v.field("GetAnimator", GetAnimator);
    v.field("DisableEffComponents", DisableEffComponents);
    v.field("DisableImgComponents", DisableImgComponents);
    v.field("TodayPartEffRoot", TodayPartEffRoot);
}

void UIDailyRewardPanel::visitFields(engine::FieldVisitor& v) {
    v.field("TheUIDailyRewardAssets", TheUIDailyRewardAssets);
    v.field("GetBtn", GetBtn);
    v.field("AD2XGetBtn", AD2XGetBtn);
    v.field("EnableImgColor", EnableImgColor);
    v.field("DisableImgColor", DisableImgColor);
    v.field("TodayItemBGSprite", TodayItemBGSprite);
    v.field("NotTodayItemBGSprite", NotTodayItemBGSprite);
}

void UIDailyRewardPanel::OnCreate() {
    // Clearing first keeps one action per button if OnCreate runs again.
    buttons_.Clear();
    buttons_.Bind(GetBtn, [this] { Close(); });
    buttons_.Bind(AD2XGetBtn, [this] { OnClickAD2XGet(); });
}

std::map<std::string, int> UIDailyRewardPanel::DayBundle(int day) const {
    std::map<std::string, int> bundle;
    if (DataManager::IsInstanceNull()) return bundle;
    const auto& rows = DataManager::Instance()->RawDailyRewardDataCollection.DataArray;
    // The index counts from 0 while the log names the day from 1. The range test has to come
    // before the row is read, and a null row counts as missing.
    if (!rows || day < 0 || day >= int(rows->size()) || !(*rows)[size_t(day)]) {
        engine::logError("daily reward: no row for day ", day + 1, "; nothing for that day");
        return bundle;
    }
    const auto& map = (*rows)[size_t(day)]->CustomDataHashtable;
    if (!map || !map->is_object() || map->empty()) {
        engine::logError("daily reward: day ", day + 1, " has no reward bundle; nothing for that day");
        return bundle;
    }
    for (const auto& [key, value] : map->items()) {
        // Checked at 64 bits before narrowing to int. One bad entry, such as 1.5 or 2147483648,
        // voids the whole bundle, so a day is not paid in part.
        if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) {
            engine::logError("daily reward: day ", day + 1, " has a bad quantity for ", key, "; nothing for that day");
            return {};
        }
        bundle[key] += value.get<int>();
    }
    return bundle;
}

void UIDailyRewardPanel::Open() {
    UIPopupPanel::Open();
    // The double flag stays set after a doubled claim; clearing it here keeps the next visit's
    // plain claim at single value.
    _isGetAnimating = false;
    _isRewardGoldDouble = false;
    if (auto* b = AD2XGetBtn.get()) b->gameObject()->setActive(AdsManager::Instance().IsRewardVideoLoaded());
    auto* service = serviceData();
    const int today = service ? service->DailyRewardDay() : 0;
    for (int b = 0; b < int(TheUIDailyRewardAssets.size()); ++b) ShowSlot(b, today);
}

void UIDailyRewardPanel::ShowSlot(int b, int d) {
    auto* slot = TheUIDailyRewardAssets[size_t(b)].get();
    if (!slot) return;
    auto show = [](auto& ref, bool on) {
        if (auto* c = ref.get()) c->gameObject()->setActive(on);
    };
    // Slots are redrawn at each Open, so the effect and frame go back to their ordinary state
    // first; only today's slot changes them below.
    if (auto* root = slot->TodayPartEffRoot.get()) root->setActive(false);
    if (auto* frame = slot->FrameImage.get()) frame->setEnabled(true);
    const DailySlotState state = DailySlotStateFor(b, d);
    show(slot->GetBGImage, state == DailySlotState::Taken);
    show(slot->DayTextLoc, state != DailySlotState::Today);
    show(slot->TodayImage, state == DailySlotState::Today);
    show(slot->GetAnimator, state == DailySlotState::Taken);
    if (state == DailySlotState::Today) {
        if (auto* frame = slot->FrameImage.get()) frame->setEnabled(false);
        if (auto* root = slot->TodayPartEffRoot.get()) root->setActive(true);
    } else if (auto* t = slot->DayTextLoc.get()) {
        t->ForceKeyChangeWithFormat("COMMON_23", {FormatArg(b + 1)});
    }
    // Only the last slot (index 6) picks a sprite for its shine: TodayItemBGSprite when the cycle
    // stands on that day, the other one before it. The Shiny found from the parent is switched off
    // either way.
    if (b == kDays - 1)
        if (auto* today = slot->TodayImage.get()) {
            if (auto* shiny = today->gameObject()->find("Shiny"))
                if (auto* img = shiny->getComponent<engine::ui::Image>())
                    img->sprite = d == kDays - 1 ? TodayItemBGSprite : NotTodayItemBGSprite;
            if (auto* parent = today->gameObject()->parent())
                if (auto* shiny = parent->find("Shiny")) shiny->setActive(false);
        }
    const bool taken = state == DailySlotState::Taken;
    // Both outcomes are written, so a slot dimmed in one cycle gets its full look back when the
    // next one starts.
    for (auto& group : slot->DisableEffComponents)
        if (auto* g = group.get()) g->alpha = taken ? 0.55f : 1.0f;
    for (auto& image : slot->DisableImgComponents)
        if (auto* i = image.get()) i->color = taken ? DisableImgColor : EnableImgColor;

    // Overwritten for each slot, so after Open it holds the bundle of the last slot drawn; the
    // claim loads its own day again.
    _packageQuantityDict = DayBundle(b);
    _dispatchAssetIndex = b;
    // A day of gold and an item shows both, side by side; either alone takes the whole slot.
    bool hasGold = false, hasItem = false;
    // A search from position 0 can match only at the start, which makes the ITM check a prefix
    // test. Keys of neither kind show nothing.
    for (const auto& [key, quantity] : _packageQuantityDict) {
        if (key == "gold") {
            hasGold = true;
            if (auto* t = slot->GoldQuantityText.get()) t->text = std::to_string(quantity);
        } else if (key.rfind("ITM", 0) == 0) {
            hasItem = true;
            if (auto* t = slot->ItemQuantityText.get()) t->text = std::to_string(quantity);
            if (auto* icon = slot->ItemIconImage.get()) {
                icon->sprite = ItemSpritePath(key);
                // The icon returns to its sprite's own size on each draw, so the shrinking further
                // down starts from full size and does not add up over several opens.
                icon->setNativeSize();
            }
        }
    }
    // The anchors give the share of the slot's width and the zero offsets make the root fill it.
    // With both kinds gold spans 0 to 0.5 and the item 0.5 to 1; one kind alone spans 0 to 1.
    auto place = [](engine::GameObject* root, bool on, float from, float to) {
        if (!root) return;
        root->setActive(on);
        if (auto* rt = root->getComponent<engine::ui::RectTransform>()) {
            rt->setAnchors({from, 0}, {to, 1});
            rt->setOffsets(0, 0, 0, 0);
        }
    };
    const bool both = hasGold && hasItem;
    place(slot->GoldRoot.get(), hasGold, 0, both ? 0.5f : 1);
    place(slot->ItemRoot.get(), hasItem, both ? 0.5f : 0, 1);
    // Sharing the slot, an icon keeps to its half (item sprites come at their own size).
    if (both)
        for (engine::GameObject* root : {slot->GoldRoot.get(), slot->ItemRoot.get()}) {
            auto* icon = root->find("Icon");
            auto* rt = icon ? icon->getComponent<engine::ui::RectTransform>() : nullptr;
            auto* half = root->getComponent<engine::ui::RectTransform>();
            if (!rt || !half) continue;
            // For a half of 100 by 160, room is min(88, 72) = 72. An icon of 144 by 96 is scaled
            // by 72/144 to 72 by 48, keeping its proportions; one that already fits is left as it
            // is.
            const engine::Vec2 size = rt->size();
            const float room = std::min(half->size().x - 12, half->size().y * 0.45f);
            const float fit = std::max(size.x, size.y);
            if (fit > room && fit > 0) rt->setSize(size * (room / fit));
        }
}

void UIDailyRewardPanel::OnClickAD2XGet() {
    auto& ads = AdsManager::Instance();
    if (!ads.IsRewardVideoLoaded()) return;
    // The result may arrive after the panel is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<UIDailyRewardPanel> self = this;
    auto onResult = [self](bool isSuccess) {
        auto* panel = self.get();
        if (!isSuccess || !panel) return;
        // Must be set before Close, because the claim routine reads it to choose the multiplier.
        panel->_isRewardGoldDouble = true;
        panel->Close();
    };
    // Hidden before the ad starts. If the ad fails the board stays open with the plain claim, and
    // the next Open decides about this button again.
    if (auto* b = AD2XGetBtn.get()) b->gameObject()->setActive(false);
    ads.ShowVideoAds({"double", 2}, std::move(onResult));
}

bool UIDailyRewardPanel::Close() {
    // While a claim runs, another press starts no second one.
    if (_isGetAnimating) return true;
    engine::startRoutine(gameObject(), etorClaim());
    return false;
}

engine::Routine UIDailyRewardPanel::etorClaim() {
    _isGetAnimating = true;
    auto* app = ApplicationManager::IsInstanceNull() ? nullptr : ApplicationManager::Instance();
    if (app) app->SetPreventEmpty(true);
    // The app is looked up again inside the lambda because it may run when the manager no longer
    // exists.
    engine::ReleaseGuard unblock([app] {
        if (app && !ApplicationManager::IsInstanceNull()) app->SetPreventEmpty(false);
    });
    SoundManager::Instance()->PlaySFX(Constant::AudEffID_UIRewardGet);
    auto* service = serviceData();
    // Read once, before any wait, so the stamp, the bundle and the next day index all refer to the
    // same day.
    const int d = service ? service->DailyRewardDay() : 0;
    engine::Animator* stamp = nullptr;
    if (d >= 0 && d < int(TheUIDailyRewardAssets.size()))
        if (auto* slot = TheUIDailyRewardAssets[size_t(d)].get(); slot && slot->GetAnimator) {
            stamp = slot->GetAnimator.get();
            stamp->gameObject()->setActive(true);
            stamp->setTrigger("Get");
        }
    // The animator needs a frame to take in the trigger; without this wait the loop below could
    // see the old state and end at once.
    co_await engine::nextFrame();
    while (stamp && stamp->currentOrNextStateIs("Base Layer.Get")) co_await engine::nextFrame();

    const int m = _isRewardGoldDouble ? 2 : 1;
    _packageQuantityDict = DayBundle(d);
    auto* menu = UIMainMenuPanel::Instance();
    const engine::Vec3 from = app ? WorldPositionOf(app->LastSelectedGO.get()) : engine::Vec3{};
    for (const auto& [key, quantity] : _packageQuantityDict) {
        std::optional<PackedUnifiedInventoryItem> entry;
        if (UserData::IsInstanceNull()) continue;
        if (key == "gold") {
            // Widened to 64 bits before doubling. ByFlyOut tells the menu not to refresh its
            // counter at once, since it catches up when the icons land.
            UserData::Instance()->AddGold(int64_t(quantity) * m, GoldArrival::ByFlyOut);
            entry = GoldEntry();
        } else if (key.rfind("ITM", 0) == 0) {
            entry = UserData::Instance()->GrantGameItem(key, int64_t(quantity) * m);
        }
        // The grant has already been made here; without an entry or a menu only the fly-out is
        // skipped.
        if (!entry || !menu) continue;
        UserRewardInfo info;
        info.InventoryItem = *entry;
        info.Quantity = quantity * m;
        info.FromPos = from;
        menu->DoUserRewardDirector(info);
    }
    if (service) {
        // Day 6 wraps to 0. There is no wait between the grants and this step, so a routine
        // stopped during the pause below has already recorded its claim.
        UserData::Instance()->SetDailyRewardDay((d + 1) % kDays);
        UserData::Instance()->SetDailyRewardDayResetTimeStamp(engine::Time::todayTicks());
    }
    co_await engine::waitSeconds(kAfterGrantWait);
    unblock.release();
    _isGetAnimating = false;
    PopupClose();
    // The board's own object goes inactive; the offer check runs from the menu's object.
    engine::GameObject* host = menu ? menu->gameObject() : nullptr;
    if (host) engine::callNextFrame(host, [] { OpenVipOfferIfNotSeenToday(); });
    // Comes last because deactivating the object also stops the routines it hosts, this one
    // included.
    gameObject()->setActive(false);
}
