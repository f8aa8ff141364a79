/*
 * Fills the menu's stage list: a row opens its stage buttons and, on the menu's banner row, a
 * banner. A button derives its stage from its row and cell and its look from the number of stage
 * records the player has. A click stores the stage as last played and asks by message for the Game
 * state. Rows and buttons are recycled, so each Open must overwrite what the previous stage left
 * behind.
 */
#include "meta/menus/ui_stage_select.hpp"

#include <map>

#include "app/scene_state_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/tween.hpp"
#include "foundation/selector.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/meta_scene_instances.hpp"
#include "services/house_banners/banner_manager.hpp"

// Records cover the stages from 0 up without gaps in the index, so their count is the index of the
// stage to play next. With 7 records, 0 to 6 are Cleared, 7 is Current and 8 onward are Locked;
// with none, stage 0 is Current.
StageButtonState StageButtonStateFor(int stageIndex, int recordCount) {
    if (stageIndex > recordCount) return StageButtonState::Locked;
    if (stageIndex == recordCount) return StageButtonState::Current;
    return StageButtonState::Cleared;
}

namespace {

// Points into the live player data, not at a copy, so use it at once and do not store it. Null
// means no player state or no list, which Open counts as zero records.
const std::vector<std::optional<PackedUserStageInfo>>* stageRecords() {
    if (UserData::IsInstanceNull()) return nullptr;
    const auto& infos = UserData::Instance()->ThePackedUserData().ThePackedUserStageInfo;
    return infos ? &*infos : nullptr;
}

}  // namespace

// ---- one stage button ----

void UIStageSelectItemPanel::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("SelectBtn", SelectBtn);
    v.field("TheRectTransform", TheRectTransform);
    v.field("BGAnimator", BGAnimator);
    v.field("BGImage", BGImage);
    v.field("StageText", StageText);
    v.field("StageRankStars", StageRankStars);
    v.field("LockIconImage", LockIconImage);
    v.field("TheUIStageSelectCellViewItemPanel", TheUIStageSelectCellViewItemPanel);
}

void UIStageSelectItemPanel::awake() {
    OnCreate();
}

void UIStageSelectItemPanel::OnCreate() {
    if (auto* b = SelectBtn.get()) {
        // Removing the old token first keeps a repeated OnCreate from leaving two handlers, which
        // would send the state change twice per click.
        b->onClick.remove(clickToken_);
        clickToken_ = b->onClick.add([this] { OnClickSelect(); });
    }
    if (IsAwakeOpen) UIPanel::Open();
}

void UIStageSelectItemPanel::onDestroy() {
    // The handler captures `this`, so it must not stay on a button that outlives this component.
    if (auto* b = SelectBtn.get()) b->onClick.remove(clickToken_);
}

void UIStageSelectItemPanel::Open(UIStageSelectCellViewItemPanel* row, int dataIndex, int cellIndex) {
    UIPanel::Open();
    TheUIStageSelectCellViewItemPanel = row;
    _dataIndex = dataIndex;
    _cellIndex = cellIndex;
    // Five stages to a row, zero-based: row 2, cell 3 is stage index 13, shown as "14". The 5 must
    // match the number of buttons in a row, or stages would repeat or be skipped.
    _stageDataIndex = dataIndex * 5 + cellIndex;
    const auto* records = stageRecords();
    const int c = records ? int(records->size()) : 0;
    _state = StageButtonStateFor(_stageDataIndex, c);
    const bool locked = _state == StageButtonState::Locked;
    if (auto* t = StageText.get()) {
        t->gameObject()->setActive(!locked);
        t->text = std::to_string(_stageDataIndex + 1);
    }
    if (auto* bg = BGImage.get()) bg->gameObject()->setActive(!locked);
    if (auto* lock = LockIconImage.get()) lock->gameObject()->setActive(locked);
    if (auto* b = SelectBtn.get()) b->interactable = !locked;
    int rank = 0;
    // Cleared implies an index below the record count, which is what makes this access valid. An
    // entry without a value leaves the rank at 0.
    if (_state == StageButtonState::Cleared && records)
        if (const auto& record = (*records)[size_t(_stageDataIndex)]) rank = record->ClearRank();
    for (size_t i = 0; i < StageRankStars.size(); ++i)
        if (auto* star = StageRankStars[i].get()) {
            // Set for every state, so a recycled button loses its old stars. Rank 2 lights stars 0
            // and 1.
            star->setEnabled(_state == StageButtonState::Cleared && int(i) < rank);
        }
    if (auto* bg = BGImage.get(); bg && !locked) {
        auto* meta = MetaSceneInstances::Instance();
        if (meta)
            bg->sprite = _state == StageButtonState::Current ? meta->StageSelectProgressSprite
                                                             : meta->StageSelectClearSprite;
    }
    engine::Ref<engine::Animator> anim = BGAnimator;
    const bool current = _state == StageButtonState::Current;
    // Runs a frame later, when the animator may be gone, hence the Ref and the test.
    engine::callNextFrame(gameObject(), [anim, current] {
        auto* a = anim.get();
        if (!a) return;
        // The list recycles buttons: one opened for another stage earlier in the frame left the other
        // trigger set, and the current stage lost its glow to it. The last open decides.
        a->resetTrigger(current ? "EvenSelect" : "Select");
        a->setTrigger(current ? "Select" : "EvenSelect");
    });
}

void UIStageSelectItemPanel::OnClickSelect() {
    if (_state == StageButtonState::Locked || UserData::IsInstanceNull()) return;
    // Stored before the message goes out, so the last played stage is already set when the state
    // change is handled. The menu places its banner row by that same value.
    UserData::Instance()->SetLastPlayedStageIndex(_stageDataIndex);
    SceneChangeStateMessage msg;
    msg.TheSceneState = SceneState::Game;
    msg.IntValue = _stageDataIndex;
    msg.TheGameModeType = GameModeType::Normal;
    SceneStateManager::Instance()->SendMessage(msg);
}

// ---- one row ----

void UIStageSelectCellViewItemPanel::visitFields(engine::FieldVisitor& v) {
    UICellViewPanel::visitFields(v);
    v.field("TheRectTransform", TheRectTransform);
    v.field("TheUIStageSelectItemPanels", TheUIStageSelectItemPanels);
    v.field("bannerRoot", bannerRoot);
    v.field("bannerImage", bannerImage);
    v.field("blankSprite", blankSprite);
    v.field("bannerButton", bannerButton);
    v.field("TheUIMainMenuPanel", TheUIMainMenuPanel);
}

void UIStageSelectCellViewItemPanel::awake() {
    OnCreate();
}

void UIStageSelectCellViewItemPanel::OnCreate() {
    if (auto* b = bannerButton.get()) {
        b->onClick.remove(bannerToken_);
        // Reads `_adlink` at click time, so this one handler serves whichever banner the row shows
        // later. An empty link makes the click do nothing.
        bannerToken_ = b->onClick.add([this] {
            if (_adlink.empty()) return;
            LumeoBannerData banner;
            banner.adlink = _adlink;
            OpenBannerLink(banner);
        });
    }
    if (IsAwakeOpen) UICellViewPanel::Open();
}

void UIStageSelectCellViewItemPanel::onDestroy() {
    if (auto* b = bannerButton.get()) b->onClick.remove(bannerToken_);
}

// Decoded pictures are cached by file path. A failed decode is cached as null too, so broken bytes
// are not decoded again on each refresh, while a file not yet on disk is left uncached.
std::shared_ptr<engine::RuntimeTexture> BannerPicture(const LumeoBannerData& banner) {
    // A handful of house banners at most; the map is only a guard against decoding on every refresh.
    static std::map<std::string, std::shared_ptr<engine::RuntimeTexture>> decoded;
    const auto file = banner.TextureFile();
    if (file.empty()) return nullptr;
    if (auto it = decoded.find(file.string()); it != decoded.end()) return it->second;
    if (!banner.HasTextureOnDisk()) return nullptr;  // still downloading: asked again next time
    auto pixels = banner.Texture();                  // logs bytes that do not decode
    auto picture = pixels ? std::make_shared<engine::RuntimeTexture>(std::move(pixels)) : nullptr;
    // At 16 entries the whole map is dropped before the new one goes in. Ownership is shared, so a
    // picture still held elsewhere survives this.
    if (decoded.size() >= 16) decoded.clear();
    decoded[file.string()] = picture;
    return picture;
}

// The picture may be null while the file is missing; Open has already set the blank sprite as
// placeholder. Raycasts are switched on here because Open turns them off for rows without a
// banner.
void UIStageSelectCellViewItemPanel::ShowBanner(const LumeoBannerData& banner) {
    if (auto* root = bannerRoot.get()) root->setActive(true);
    if (auto* image = bannerImage.get()) {
        image->raycastTarget = true;
        image->texture = BannerPicture(banner);
    }
    _adlink = banner.adlink.value_or("");
}

void UIStageSelectCellViewItemPanel::Open(UIMainMenuPanel* menu, int dataIndex) {
    UICellViewPanel::Open();
    this->dataIndex = dataIndex;
    TheUIMainMenuPanel = menu;
    // Link, picture, raycast and root are reset before anything else, since this row may have
    // carried the banner for another index.
    _adlink.clear();
    if (auto* image = bannerImage.get()) {
        image->texture = nullptr;
        image->placeholder = blankSprite;
        image->raycastTarget = false;
    }
    if (auto* root = bannerRoot.get()) root->setActive(false);
    for (size_t i = 0; i < TheUIStageSelectItemPanels.size(); ++i)
        if (auto* button = TheUIStageSelectItemPanels[i].get()) button->Open(this, dataIndex, int(i));
    // The buttons are opened above this return, so rows without a banner, or without a menu, still
    // show their stages.
    if (!menu || dataIndex != menu->BannerRow() || !menu->BannerRowShown()) return;
    const auto& house = BannerManager::Instance()->internalBanner;
    // House banners take precedence over the visit's promotion banner, and an empty house list
    // falls through to it. The pick is made on each Open, so a refresh can show a different house
    // banner.
    if (house && !house->empty()) {
        const auto& pick = (*house)[size_t(Selector::RandomRange(0, int(house->size())))];
        ShowBanner(pick);
    } else if (menu->TheBanner) {
        ShowBanner(*menu->TheBanner);
    }
}

// Reopens the row with its stored index, finding the menu among its parents if none was set. If
// there is still no menu, the stages are refreshed and the banner stays hidden.
void UIStageSelectCellViewItemPanel::RefreshCellView() {
    if (!TheUIMainMenuPanel) TheUIMainMenuPanel = gameObject()->getComponentInParent<UIMainMenuPanel>();
    Open(TheUIMainMenuPanel.get(), dataIndex);
}
