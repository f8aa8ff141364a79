/*
 * Freezes play behind the pause menu and provides the yes/no popup that confirms leaving. Open
 * stores the current time scale and sets it to 0, and Close puts the stored value back. Retry and
 * leaving both end the world, call Close, and then force the scale to 1, in that order, because
 * Close would otherwise restore the old play's speed. Leaving goes through
 * UIGameTemplatePopupPanel, which holds the action until Yes is pressed. Listeners are bound from
 * awake through OnCreate and dropped again in onDestroy.
 */
#include "stage/popups/ui_game_pause_popup_panel.hpp"

#include "board/world.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "foundation/selector.hpp"
#include "stage/game_manager.hpp"
#include "stage/popups/play_popup_kit.hpp"
#include "stage/stage_scene_instances.hpp"

using namespace PlayPopupKit;

void UIGamePausePopupPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

// The toggle listener is outside the button list, so it is removed by hand with its own token.
void UIGamePausePopupPanel::onDestroy() {
    buttons_.Clear();
    if (boundToggle_) boundToggle_->onValueChanged.remove(toggleToken_);
    boundToggle_ = nullptr;
}

void UIGamePausePopupPanel::OnCreate() {
    RegistEvent();
    UIPopupPanel::OnCreate();
}

// Can run repeatedly: the previous listeners are dropped before new ones are added.
void UIGamePausePopupPanel::RegistEvent() {
    buttons_.Clear();
    buttons_.Bind(GotoMainBtn.get(), [this] { OnClickGotoMainBtn(); });
    buttons_.Bind(RetryBtn.get(), [this] { OnClickRetryBtn(); });
    buttons_.Bind(ResumeBtn.get(), [this] { OnClickResumeBtn(); });
    // Removed from the toggle it was added to, which may differ from SFXToggle if that field was
    // changed since.
    if (boundToggle_) boundToggle_->onValueChanged.remove(toggleToken_);
    boundToggle_ = SFXToggle;
    if (SFXToggle) toggleToken_ = SFXToggle->onValueChanged.add([this](bool on) { OnValueChangedSFXToggle(on); });
}

void UIGamePausePopupPanel::Open() {
    UIPopupPanel::Open();
    KLWorld* w = World();
    // Anything but a normal play hides the stage lines; with no world the panel counts as normal.
    const bool normal = !w || w->LastGameModeType == GameModeType::Normal;
    if (StageStaticText) StageStaticText->gameObject()->setActive(normal);
    if (StageText) {
        StageText->gameObject()->setActive(normal);
        GameManager* gm = GameManager::Instance();
        // Shown one higher than the index, so index 0 reads as 1.
        StageText->text = std::to_string((gm ? gm->StageIndex : 0) + 1);
    }
    // Sound counts as on when there is no user data.
    const bool sfx = UserData::IsInstanceNull() || UserData::Instance()->IsSFX();
    if (SFXToggle) SFXToggle->setIsOn(sfx, false);
    // Called directly, so the icons match the setting without relying on the toggle's listener.
    ShowSFXIcons(sfx);
    // Must be read before the scale is zeroed. A play running at 1.5 then resumes at 1.5 when the
    // panel closes.
    _storedTimeScale = engine::Time::timeScale();
    engine::Time::setTimeScale(0);
    if (!DataManager::IsInstanceNull()) {
        const auto& items = DataManager::Instance()->RawItemDataCollection.InventoryArray;
        if (items && !items->empty()) {
            // Picks a random item to describe. With 5 rows the call passes 0 and 5, so the index
            // relies on RandomRange leaving out its upper end.
            const auto& row = (*items)[Selector::RandomRange(0, static_cast<int>(items->size()))];
            if (row) {
                const auto& views = DataManager::Instance()->RawDataItemCollection.ViewDict;
                // A path without an entry in the view table leaves the icon unchanged, while the
                // description is still updated.
                if (auto it = views.find(row->SpritePath.value_or("")); ItemDescIconImg && it != views.end())
                    ItemDescIconImg->sprite = it->second;
                if (ItemDescTextLoc) ItemDescTextLoc->ForceKeyChange(row->DescLocKey.value_or(""));
            }
        }
    }
}

// Entry 0 is the icon for on and entry 1 for off. The size checks allow a layout with fewer icons.
void UIGamePausePopupPanel::ShowSFXIcons(bool on) {
    if (SFXIconOnOff.size() > 0 && SFXIconOnOff[0]) SFXIconOnOff[0]->gameObject()->setActive(on);
    if (SFXIconOnOff.size() > 1 && SFXIconOnOff[1]) SFXIconOnOff[1]->gameObject()->setActive(!on);
}

// Stores the choice before switching the icons; without user data just the icons change.
void UIGamePausePopupPanel::OnValueChangedSFXToggle(bool isOn) {
    if (!UserData::IsInstanceNull()) UserData::Instance()->SetIsSFX(isOn);
    ShowSFXIcons(isOn);
}

bool UIGamePausePopupPanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    engine::Time::setTimeScale(_storedTimeScale);
    return true;
}

// The mode and stage are read first, because RestartThroughGate ends the world at once and starts
// the new play later.
void UIGamePausePopupPanel::OnClickRetryBtn() {
    KLWorld* w = World();
    const bool infinity = w && w->LastGameModeType == GameModeType::Infinity;
    GameManager* gm = GameManager::Instance();
    const int index = gm ? gm->StageIndex : 0;
    if (infinity)
        RestartThroughGate(gameObject(), [] {
            // The manager is looked up when the start finally runs, since it may be gone by then.
            if (auto* g = GameManager::Instance()) g->StartGameModeInfinity();
        }, false);
    else
        RestartThroughGate(gameObject(), [index] {
            // Uses the captured index, so the stage that was paused is the one that restarts.
            // Index 0 also tells the gate that this is the first stage.
            if (auto* g = GameManager::Instance()) g->StartStage(index);
        }, index == 0);
    Close();
    // Overrides the scale Close has just restored, so a retry starts at normal speed.
    engine::Time::setTimeScale(1);
}

void UIGamePausePopupPanel::OnClickGotoMainBtn() {
    auto* play = StageSceneInstances::Instance();
    UIGameTemplatePopupPanel* confirm = play ? play->TheUIGameTemplatePopupPanel.get() : nullptr;
    // Leaving needs the confirmation; without that popup the press does nothing and the game stays
    // paused.
    if (!confirm) return;
    // The action runs later, when Yes is pressed, so it holds a reference that can be tested
    // instead of a bare pointer.
    engine::Ref<UIGamePausePopupPanel> self(this);
    confirm->gameObject()->setActive(true);
    confirm->Open("PAUSE_02", "EXIT_03", [self] {
        if (KLWorld* w = World()) w->TerminateWorld();
        GoToMain();
        if (self) self->Close();
        // Set last and outside the self test, so time runs again even if the pause panel is
        // already gone.
        engine::Time::setTimeScale(1);
    }, "COMMON_01", "COMMON_02");
}

void UIGamePausePopupPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("SFXIconOnOff", SFXIconOnOff);
    v.field("SFXToggle", SFXToggle);
    v.field("StageStaticText", StageStaticText);
    v.field("StageText", StageText);
    v.field("ItemDescIconImg", ItemDescIconImg);
    v.field("ItemDescTextLoc", ItemDescTextLoc);
    v.field("GotoMainBtn", GotoMainBtn);
    v.field("RetryBtn", RetryBtn);
    v.field("ResumeBtn", ResumeBtn);
}

// ---------------------------------------------------------------- confirmation

void UIGameTemplatePopupPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

// Clears before binding, so a repeated call does not answer one press twice.
void UIGameTemplatePopupPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(YesBtn.get(), [this] { OnClickYesBtn(); });
    buttons_.Bind(NoBtn.get(), [this] { OnClickNoBtn(); });
    UIPopupPanel::OnCreate();
}

void UIGameTemplatePopupPanel::Open(const std::string& titleLocKey, const std::string& descLocKey,
                                    std::function<void()> yesAction, const std::string& yesLocKey,
                                    const std::string& noLocKey) {
    UIPopupPanel::Open();
    if (TitleText) TitleText->ForceKeyChange(titleLocKey);
    if (DescText) DescText->ForceKeyChange(descLocKey);
    if (YesText) YesText->ForceKeyChange(yesLocKey);
    if (NoText) NoText->ForceKeyChange(noLocKey);
    // Replaces whatever action an earlier opening left, so Yes runs the one passed most recently.
    _yesAciton = std::move(yesAction);
}

void UIGameTemplatePopupPanel::OnClickYesBtn() {
    // Moved out first: the action may open this popup again.
    auto action = std::move(_yesAciton);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; a second
    // Yes then finds nothing to run.
    _yesAciton = nullptr;
    if (action) action();
    Close();
}

// Leaves the stored action in place; the next Open overwrites it.
bool UIGameTemplatePopupPanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    return true;
}

void UIGameTemplatePopupPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    v.field("YesBtn", YesBtn);
    v.field("NoBtn", NoBtn);
    v.field("TitleText", TitleText);
    v.field("DescText", DescText);
    v.field("YesText", YesText);
    v.field("NoText", NoText);
}
