// The buttons of the heads-up display: items, first chance, impact ball, undo, gather, gold, ball
// change and pause.
#include <cmath>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/popup.hpp"
#include "services/ads/ads_manager.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/ui_game_item_purchase_panel.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/stage_inventory.hpp"
#include "stage/stage_links.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {
// After the game over no button of the display acts, whatever screen follows.
bool playEnded(const UIGameMainPanel& hud) {
    // A missing world counts as an ended play, so the handlers that ask this do nothing until
    // WorldConnected has handed one over.
    KLWorld* w = hud.World();
    return !w || w->IsPlayEnded();
}
// Null when there is no manager, so callers test the result and skip their event logging.
ApplicationManager* app() {
    return ApplicationManager::IsInstanceNull() ? nullptr : ApplicationManager::Instance();
}
PlayRecordInfo* record() {
    // Null when there is no user data; use counts then go unrecorded, but the button's effect
    // still runs.
    return UserData::IsInstanceNull() ? nullptr : &UserData::Instance()->LastPlayRecordInfo();
}
// An absent or inactive animator is skipped, so callers can pass a widget the scene did not set.
void trigger(engine::Animator* a, const char* name) {
    if (a && a->gameObject()->activeInHierarchy()) SetAnimatorTrigger(a, name);
}
// Raises the blocker now; lowers it when the guard ends (finished or stopped routine).
engine::ReleaseGuard blockInput() {
    // The caller must keep the returned guard in a local for as long as input is to stay blocked:
    // dropping it at once would lower the blocker again in the same statement.
    StageLinks::SetPreventEmpty(true);
    return engine::ReleaseGuard([] { StageLinks::SetPreventEmpty(false); });
}
}  // namespace

// Spends one item from the inventory, then flies its icon to the action origin; the item's effect
// on the world runs in the completion callback, not here. With none in stock the purchase panel
// opens instead and nothing is spent.
void UIGameMainPanel::OnClickItemUseBtn(int index) {
    // The range test must come first, because index is used below to subscript the fixed array of
    // kItemCount button assets.
    if (index < 0 || index >= kItemCount || playEnded(*this)) return;
    const std::string_view id = ItemID(index);
    if (StageInventory::ItemQuantity(id) <= 0) {
        if (auto* shop = TheUIGameItemPurchasePanel.get()) {
            shop->gameObject()->setActive(true);
            shop->Open();
        }
        return;
    }
    // The item is taken before the flight starts, so the stock is already lower while the icon is
    // still in the air.
    StageInventory::AddItem(id, -1);
    // The icon name stays empty if the item has no row, no sprite path or no entry in ViewDict;
    // the flight then keeps the sprite the image already has.
    const ItemData* row = StageInventory::ItemRow(index);
    std::string icon;
    if (row && row->SpritePath && !DataManager::IsInstanceNull()) {
        auto& views = DataManager::Instance()->RawDataItemCollection.ViewDict;
        if (auto it = views.find(*row->SpritePath); it != views.end()) icon = it->second;
    }
    // The flight starts at the button's icon, or at the button itself if there is no icon, or at
    // the zero point if neither is set.
    engine::Vec3 from{};
    if (auto* img = TheUIGameMainItemUseItemAssets[index].IconImage.get())
        from = img->transform().position();
    else if (auto* b = TheUIGameMainItemUseItemAssets[index].UseBtn.get())
        from = b->transform().position();
    ExecItemActionDirector(icon, engine::Color::white(), from, 3, [this, index] {
        // Looked up when the callback runs, since the flight takes time and the world may have
        // changed since the click.
        KLWorld* w = World();
        if (!w) return true;
        w->ExecuteGameItem(index);
        // Read after the item has acted: when no brick has hit points left, buttons 0 and 3 are
        // switched off, and otherwise both are switched on.
        const bool anyHP = !w->IsAllZeroHighestBrickVertHP();
        SetItemInteractable(0, anyHP);
        SetItemInteractable(3, anyHP);
        if (PlayRecordInfo* r = record()) {
            switch (index) {
                case 0:
                    PlaySFX(Constant::AudEffID_GameItemAllBlockHPHalf);
                    ++r->Item1UseCount;
                    break;
                case 1:
                    ++r->Item2UseCount;
                    break;
                case 2:
                    ++r->Item3UseCount;
                    // Item 2 switches its own button off once used. The branch without a play
                    // record does the same, so the rule does not depend on the record.
                    SetItemInteractable(2, false);
                    break;
                default:
                    ++r->Item4UseCount;
                    break;
            }
        } else if (index == 2) {
            SetItemInteractable(2, false);
        }
        UpdateGameItemInfo(index);
        return true;
    });
}

// Prepares the two flying images (sprite, tint, enabled) and hands the movement to
// etorItemActionDirector, which calls onComplete at its end.
void UIGameMainPanel::ExecItemActionDirector(const std::string& icon, engine::Color iconColor,
                                             engine::Vec3 fromPoint, float,
                                             std::function<bool()> onComplete) {
    if (ItemActionIconImg) {
        if (!icon.empty()) ItemActionIconImg->sprite = icon;
        ItemActionIconImg->setEnabled(true);
        ItemActionIconImg->color = iconColor;
    }
    if (ItemActionFrameImg) {
        ItemActionFrameImg->setEnabled(true);
        ItemActionFrameImg->color = iconColor;
    }
    Restart(_crtItemActionDirector, etorItemActionDirector(fromPoint, iconColor, std::move(onComplete)));
    // Not active: nothing flies, the item still takes effect.
    if (!_crtItemActionDirector && onComplete) onComplete();
}

// Moves the frame from the start point to ItemActionOrigin over 0.667 s while it scales from 1 to
// the origin's scale, and fades frame and icon out together. The input blocker is up for the whole
// flight.
engine::Routine UIGameMainPanel::etorItemActionDirector(engine::Vec3 from, engine::Color color,
                                                        std::function<bool()> done) {
    auto guard = blockInput();
    engine::Ref<engine::ui::Image> frame = ItemActionFrameImg, iconImg = ItemActionIconImg;
    engine::Ref<engine::GameObject> origin = ItemActionOrigin;
    // With no origin in the scene the target is the start point, so the images fade where they
    // are.
    const engine::Vec3 to = origin ? origin->transform().position() : from;
    const engine::Vec3 originScale = origin ? origin->transform().localScale() : engine::Vec3{1, 1, 1};
    const float s = originScale.x;
    const float a = color.a;
    float elapsed = 0;
    for (;;) {
        const float t = elapsed / 0.667f;
        if (t >= 1) break;
        // Half a cosine wave eases both ends: t = 0.25 gives e of about 0.15, t = 0.5 gives 0.5
        // and t = 0.75 about 0.85. Position, scale and alpha share this value, so they stay in
        // step.
        const float e = 0.5f * (1 - std::cos(3.14159265f * t));
        const float c = std::clamp(e, 0.0f, 1.0f);
        if (frame) {
            frame->transform().setPosition(
                {from.x + (to.x - from.x) * c, from.y + (to.y - from.y) * c, to.z});
            const float sc = 1 + (s - 1) * e;
            frame->transform().setLocalScale({sc, sc, originScale.z});
            frame->color.a = a * (1 - e);
        }
        if (iconImg) iconImg->color.a = a * (1 - e);
        co_await engine::nextFrame();
        elapsed += engine::Time::smoothDeltaTime();
    }
    // The loop stops before t reaches 1, so the last frame drawn is short of the end; the exact
    // end pose is set here, and the images are disabled until the next flight enables them.
    if (frame) {
        frame->transform().setPosition(to);
        frame->transform().setLocalScale(originScale);
        frame->color.a = 0;
        frame->setEnabled(false);
    }
    if (iconImg) {
        iconImg->color.a = 0;
        iconImg->setEnabled(false);
    }
    // Released before the callback, so the item's effect runs without this routine's request on
    // the blocker. A routine stopped earlier lowers the blocker through the guard but never
    // reaches the callback.
    guard.release();
    if (done) done();
}

void UIGameMainPanel::PopBallCount() {
    if (auto* play = StageSceneInstances::Instance()) trigger(play->BallOverlayCountTextAnim.get(), "Pop");
}

// Offers extra balls for a rewarded video, once per play record. The button hides during the video
// and returns if no reward was earned. An earned reward marks the record, holds the blocker, waits
// 0.5 s, plays the ball shower and then grants the balls.
void UIGameMainPanel::OnClickFirstChanceBtn() {
    auto& ads = AdsManager::Instance();
    PlayRecordInfo* r = record();
    if ((r && r->UseFirstChance) || !ads.IsRewardVideoLoaded() || playEnded(*this)) return;
    show(FirstChanceBtn.get(), false);
    engine::Ref<engine::GameObject> self = gameObject();
    ads.ShowVideoAds({"balls", Constant::GameFirstChanceAddExtraBallCount}, [this, self](bool earned) {
        // The video can outlast the panel, so the object is checked before any member is touched.
        if (!self) return;
        if (!earned) {
            show(FirstChanceBtn.get(), true);
            return;
        }
        if (auto* a = app()) a->LogEventService("Etc", "first_chance");
        engine::callNextFrame(self.get(), [this] {
            show(FirstChanceBtn.get(), false);
            ShowItemButtons(true);
        });
        // Marked as soon as the reward is earned, before the balls arrive, so the entry test
        // refuses another click during the shower.
        if (PlayRecordInfo* rec = record()) rec->UseFirstChance = true;
        // Pairs with the DropBlock at the start of grant; each path from here has to reach grant
        // or the blocker stays up.
        HoldBlock();
        auto grant = [this] {
            // Dropped before the manager is checked, so input comes back even when there is no one
            // to give the balls to.
            DropBlock();
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            gm->AddSingleTurnBall(Constant::GameFirstChanceAddExtraBallCount);
            gm->AbsorbSingleTurnBallCount();
            // BallCount is read after both calls above, and the same number goes to the panel's
            // label and to the world's launch label.
            if (BallCountLabel) BallCountLabel->text = engine::cat("x", gm->BallCount);
            if (KLWorld* w = World()) w->SetLaunchLabel(gm->BallCount);
            PopBallCount();
        };
        engine::delayedCall(self.get(), 0.5f, [grant] {
            auto* reg = SceneInstanceManager::Instance();
            engine::GameObject* eff = nullptr;
            if (reg && reg->ItemFirstChancePool) {
                // Subtracts the balls parent's local height: a parent at y = -2 puts the effect at
                // 2.1, and with no parent it sits at 0.1.
                const float y = reg->Board.BallsParent ? reg->Board.BallsParent->transform().localPosition().y : 0;
                eff = reg->ItemFirstChancePool->take({0, 0.1f - y, 0}, 0.0f, reg->ItemFirstChancePool.root.get());
            }
            if (eff) {
                // The shower is made of the player's own ball; a pooled effect plays again from its start.
                GameManager* gm = GameManager::Instance();
                if (gm && gm->Content && gm->SelectedBallData.SpritePath && eff->childCount() > 0)
                    if (auto* ps = eff->child(0)->getComponent<engine::ParticleSystem>())
                        ps->sprite = gm->Content->BallSprite(*gm->SelectedBallData.SpritePath);
                std::vector<engine::ParticleSystem*> systems;
                eff->getComponentsInChildren(systems);
                for (auto* ps : systems)
                    ps->play();
            }
            auto* destroyer = eff ? eff->getComponent<AutoParticleDestroyer>() : nullptr;
            // Without a destroyer nothing would report the end of the effect, so it goes back to
            // the pool and the balls are granted at once.
            if (!destroyer) {
                if (eff && reg) reg->ItemFirstChancePool->giveBack(eff);
                grant();
                return;
            }
            destroyer->DestroyAction = [grant](AutoParticleDestroyer* d) {
                d->DestroyAction = nullptr;
                if (auto* r2 = SceneInstanceManager::Instance(); r2 && r2->ItemFirstChancePool)
                    r2->ItemFirstChancePool->giveBack(d->gameObject());
                grant();
            };
        });
    });
}

// Needs at least 7 mana and a world in the AllBallReady state; any other click is ignored.
void UIGameMainPanel::OnClickImpactBallBtn() {
    GameManager* gm = GameManager::Instance();
    KLWorld* w = World();
    if (!gm || !w || gm->ManaTotalCount <= 6 || w->TheState != KLWorld::State::AllBallReady) return;
    PlaySFX(Constant::AudEffID_Thunder);
    if (auto* play = StageSceneInstances::Instance()) SetEmission(play->EffUseImpactBall, true);
    gm->SetImpactBallState();
    // Drains the gauge to zero in 0.334 s. Restart replaces a charge still filling, so two
    // routines do not write the gauge at the same time.
    Restart(_crtFillChargeMana, etorFillChargeMana(0, 0.334f));
    trigger(ManaChargingAnim.get(), "Off");
}

// Shows whether the undo can be paid for; gold exactly equal to the price is enough. Too little
// gold disables the button, greys the price, and darkens the button with the filter at 0.6 alpha.
void UIGameMainPanel::UpdateUndoTurnBtnState() {
    const bool enough = StageInventory::Gold() >= Constant::UndoTurnGoldQuantity;
    if (UndoTurnBtn) UndoTurnBtn->interactable = enough;
    if (UndoTurnBtnPriceText)
        UndoTurnBtnPriceText->color = enough ? engine::Color::white() : engine::Color::fromHex("#8A8F93");
    trigger(UndoTurnIconAnim.get(), enough ? "On" : "Off");
    _undoBtnFilterColor.a = enough ? 0.0f : 0.6f;
    if (UndoTurnBtnFilter) UndoTurnBtnFilter->color = _undoBtnFilterColor;
}

void UIGameMainPanel::OnClickUndoTurnBtn() {
    // The price is tested again here rather than trusting the button's interactable flag, which is
    // only as fresh as the last UpdateUndoTurnBtnState.
    if (playEnded(*this) || StageInventory::Gold() < Constant::UndoTurnGoldQuantity) return;
    if (PlayRecordInfo* r = record()) r->Item5UseCount = 1;
    StageInventory::SpendGold(Constant::UndoTurnGoldQuantity);
    if (auto* a = app()) a->LogEventGoldSpend("ITM005");
    DoItemUndoTurn(false);
}

// Cancels any undo in progress and hides its animation; a new one starts only when needStop is
// false. No gold is touched here, since OnClickUndoTurnBtn pays beforehand.
void UIGameMainPanel::DoItemUndoTurn(bool needStop) {
    Stop(_crtItemUndoTurn);
    show(UndoTurnItemAnim.get(), false);
    if (!needStop) Restart(_crtItemUndoTurn, etorItemUndoTurn());
}

// Brackets the clock animation with UndoTurn(true) before it and UndoTurn(false) after it, with
// IsUndoProcessing set and input blocked in between.
engine::Routine UIGameMainPanel::etorItemUndoTurn() {
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    gm->IsUndoProcessing = true;
    auto guard = blockInput();
    // A stopped undo must not leave the world waiting for it.
    engine::ReleaseGuard processing([] {
        if (GameManager* g = GameManager::Instance()) g->IsUndoProcessing = false;
    });
    gm->UndoTurn(true);
    PlaySFX(Constant::AudEffID_UndoAnimClock);
    show(UndoTurnItemAnim.get(), true);
    trigger(UndoTurnItemAnim.get(), "Open");
    // Gives the animator a frame to act on the trigger; tested at once, it could still report its
    // old state and the wait would end before the animation began.
    co_await engine::nextFrame();
    // A missing or hidden animation also ends the wait, so the undo completes without the widget.
    while (UndoTurnItemAnim && UndoTurnItemAnim->gameObject()->activeInHierarchy() &&
           UndoTurnItemAnim->currentOrNextStateIs("Base Layer.Play_Undo"))
        co_await engine::nextFrame();
    // Fetched again because the manager may have gone during the waits.
    gm = GameManager::Instance();
    if (!gm) co_return;
    // The flag is cleared before the closing call, so UndoTurn(false) runs with IsUndoProcessing
    // already false.
    processing.release();
    gm->UndoTurn(false);
    show(UndoTurnItemAnim.get(), false);
    guard.release();
    if (UIGatherCanvasGroup) UIGatherCanvasGroup->interactable = false;
    engine::delayedCall(gameObject(), 0.1f, [this] { PlaySFX(Constant::AudEffID_UICancel); });
}

void UIGameMainPanel::OnClickGatherBtn() {
    if (playEnded(*this)) return;
    if (KLWorld* w = World()) w->GatherBalls();
    // One gather per enabling: the group stops taking clicks as soon as the balls are called back.
    if (UIGatherCanvasGroup) UIGatherCanvasGroup->interactable = false;
}

void UIGameMainPanel::OnClickGoldBtn() {
    StageLinks::Get().OpenShopGold();
}

void UIGameMainPanel::OnClickBallChangeBtn() {
    StageLinks::Get().OpenShopBall();
}

void UIGameMainPanel::OnClickPauseBtn() {
    // A true result means the link has handled the pause; otherwise the scene's own pause popup is
    // opened.
    if (StageLinks::Get().OpenPause()) return;
    auto* play = StageSceneInstances::Instance();
    if (play && play->TheUIGamePausePopupPanel) {
        play->TheUIGamePausePopupPanel->gameObject()->setActive(true);
        play->TheUIGamePausePopupPanel->Open();
    }
}

// The pause freezes game time, and whatever holds the input blocker waits on game time while the
// blocker covers the pause's own buttons. So the pause steps aside while the blocker is up (the
// holder finishes at the time scale the pause found) and opens again when it drops, unless the play
// ended or another popup opened meanwhile.
void UIGameMainPanel::KeepPauseOperable() {
    auto* play = StageSceneInstances::Instance();
    UIPopupPanel* pause = play ? play->TheUIGamePausePopupPanel.get() : nullptr;
    if (!pause) return;
    const bool blocked = StageLinks::Get().PreventEmptyCount() > 0;
    if (blocked && pause->gameObject()->activeSelf()) {
        // The confirm popup is closed along with the pause, and before it.
        if (UIPopupPanel* confirm = play->TheUIGameTemplatePopupPanel.get();
            confirm && confirm->gameObject()->activeSelf())
            confirm->Close();
        pause->Close();
        pausePending_ = true;
        return;
    }
    if (!pausePending_ || blocked) return;
    // Cleared before the conditions are tested, so a pause gets one chance to return: if the play
    // has ended or another popup is open at this moment, it is not reopened later.
    pausePending_ = false;
    const bool inGame =
        !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
    // A popup that opened as the blocker dropped (the intro help) answers the player first.
    if (inGame && !playEnded(*this) && !UIPopup::TopPopup()) OnClickPauseBtn();
}
