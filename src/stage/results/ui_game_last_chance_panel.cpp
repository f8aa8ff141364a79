/*
 * Chooses one continue offer on opening, shows only that offer's button and turns the player's
 * answer into an OnLastChance call on GameManager. Open fixes offer_ and price_; an earned ad or a
 * gold payment goes to Continue, which reports true, sets _adSuccessHandled and then closes. Close
 * reports false when the panel was open and that flag is still down, so leaving any other way
 * counts as declining. open_ keeps late ad callbacks and repeated closes from answering again.
 */
#include "stage/results/ui_game_last_chance_panel.hpp"

#include "app/application_manager.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "engine/core/fields.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/stage_inventory.hpp"
#include "stage/stage_links.hpp"

using namespace PlayPopupKit;

namespace {
UserData* player() {
    return UserData::IsInstanceNull() ? nullptr : UserData::Instance();
}
// With no world the play counts as a normal one, so the normal mode's ad flag is the one used.
bool infinity() {
    KLWorld* w = World();
    return w && w->LastGameModeType == GameModeType::Infinity;
}
// Each mode has its own flag for today. Without user data the ad counts as unused.
bool adUsedToday() {
    UserData* u = player();
    if (!u) return false;
    return infinity() ? u->DidInfinityLastChanceAdsToday() : u->DidNormalLastChanceAdsToday();
}
void show(engine::Component* c, bool on) {
    if (c) c->gameObject()->setActive(on);
}
void logLastChance() {
    UserData* u = player();
    if (u && !ApplicationManager::IsInstanceNull())
        ApplicationManager::Instance()->LogEventService(
            "LastChance", std::to_string(u->LastPlayRecordInfo().LastChanceRealLogCount));
}
}  // namespace

void UIGameLastChancePanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

// Clearing first lets OnCreate run again without binding a button twice. Both gold buttons share
// one handler, because price_ already holds the difference between them.
void UIGameLastChancePanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(CloseBtn.get(), [this] { OnClickCloseBtn(); });
    buttons_.Bind(AdLastChanceBtn.get(), [this] { OnClickAdLastChanceBtn(); });
    buttons_.Bind(GoldDiscountLastChanceBtn.get(), [this] { OnClickGoldLastChanceBtn(); });
    buttons_.Bind(GoldLastChanceBtn.get(), [this] { OnClickGoldLastChanceBtn(); });
    UIPopupPanel::OnCreate();
}

void UIGameLastChancePanel::Open() {
    UIPopupPanel::Open();
    open_ = true;
    gold_.Lift();
    // All three go off first, since an earlier opening may have left another offer's button
    // showing.
    show(AdLastChanceBtn.get(), false);
    show(GoldDiscountLastChanceBtn.get(), false);
    show(GoldLastChanceBtn.get(), false);
    UserData* u = player();
    const int count = u ? u->LastPlayRecordInfo().LastChanceCount : 0;
    offer_ = PickLastChanceOffer(count, adUsedToday());
    // Today's ad already spent: the first chance is the discounted one, so the next is full price.
    if (u && count == 0 && offer_ == LastChanceOffer::GoldDiscount) u->LastPlayRecordInfo().LastChanceCount = 1;
    switch (offer_) {
        case LastChanceOffer::Ad:
            // The gold handler refuses a price of 0, so nothing can be bought while the ad is the
            // offer.
            price_ = 0;
            show(AdLastChanceBtn.get(), true);
            break;
        case LastChanceOffer::GoldDiscount:
            price_ = Constant::LastChanceGoldDiscountQuantity;
            show(GoldDiscountLastChanceBtn.get(), true);
            break;
        case LastChanceOffer::Gold:
            price_ = Constant::LastChanceGoldQuantity;
            show(GoldLastChanceBtn.get(), true);
            break;
    }
    if (AdLastChanceBtn) AdLastChanceBtn->interactable = RewardLoaded();
    // The ad button follows the ad's state for as long as the offer is up.
    if (gameObject()->activeInHierarchy()) engine::startRoutine(gameObject(), etorFollowAdState());
    // Cleared for each opening; left over from an accepted chance, it would make Close skip
    // reporting a decline.
    _adSuccessHandled = false;
}

engine::Routine UIGameLastChancePanel::etorFollowAdState() {
    for (;;) {
        if (AdLastChanceBtn) AdLastChanceBtn->interactable = RewardLoaded();
        co_await engine::nextFrame();
    }
}

// The flag must be set before Close, or Close would report the same chance as declined straight
// after it was accepted.
void UIGameLastChancePanel::Continue() {
    if (GameManager* gm = GameManager::Instance()) gm->OnLastChance(true);
    logLastChance();
    _adSuccessHandled = true;
    Close();
}

void UIGameLastChancePanel::OnClickAdLastChanceBtn() {
    // The ad may have gone since the button was last refreshed. Closing here counts as declining,
    // so the loss stands.
    if (!RewardLoaded()) {
        Close();
        return;
    }
    engine::Ref<UIGameLastChancePanel> self(this);
    ShowReward({"continue", 0}, [self](bool earned) {
        // The result can arrive after the panel has closed or gone, and then it is ignored.
        // Today's ad is marked as spent only once the reward is earned.
        if (!earned || !self || !self->open_) return;
        if (UserData* u = player()) {
            if (infinity())
                u->SetDidInfinityLastChanceAdsToday(true);
            else
                u->SetDidNormalLastChanceAdsToday(true);
        }
        self->Continue();
    });
}

void UIGameLastChancePanel::OnClickGoldLastChanceBtn() {
    // Continue closes the panel, so a second click finds open_ false and cannot pay again.
    if (!open_ || price_ <= 0) return;
    auto& links = StageLinks::Get();
    // Too little gold opens the shop and leaves the offer up, so the player can come back and pay.
    if (!CanPayLastChance(StageInventory::Gold(), price_)) {
        links.OpenShopGold();
        return;
    }
    StageInventory::SpendGold(price_);
    if (!ApplicationManager::IsInstanceNull()) ApplicationManager::Instance()->LogEventGoldSpend("ITM007");
    Continue();
}

bool UIGameLastChancePanel::Close() {
    // Copied before the panel is switched off, because onDisable also clears open_. A second Close
    // finds it false and reports nothing.
    const bool wasOpen = open_;
    open_ = false;
    PopupClose();
    gameObject()->setActive(false);
    gold_.Drop();
    // Declined: the loss stands and the result screen follows.
    if (wasOpen && !_adSuccessHandled)
        if (GameManager* gm = GameManager::Instance()) gm->OnLastChance(false);
    return true;
}

// A Close that comes after this reports no decline to GameManager.
void UIGameLastChancePanel::onDisable() {
    // Switched off without a close (the play torn down): nothing is decided.
    open_ = false;
}

void UIGameLastChancePanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("CloseBtn", CloseBtn);
    v.field("AdLastChanceBtn", AdLastChanceBtn);
    v.field("GoldDiscountLastChanceBtn", GoldDiscountLastChanceBtn);
    v.field("GoldLastChanceBtn", GoldLastChanceBtn);
}
