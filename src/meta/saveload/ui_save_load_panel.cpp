/*
 * Drives one popup through a cloud save or restore. StartSave and StartLoad open it in its waiting
 * state, note the kind of work in work_ and call GpgsManager; the OnCloud methods read work_ to
 * pick the handler, and ShowOutcome ends the wait. A restore takes two trips: a lookup that brings
 * metadata, then, once the player confirms, a read whose bytes replace the player state. Open
 * raises the input blocker, and ShowOutcome, Close and onDestroy each lower it.
 */
#include "meta/saveload/ui_save_load_panel.hpp"

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "meta/meta_scene_instances.hpp"
#include "services/cloud/gpgs_manager.hpp"

namespace {

void setShown(engine::Component* c, bool on) {
    if (c) c->gameObject()->setActive(on);
}

}  // namespace

void UISaveLoadPanel::visitFields(engine::FieldVisitor& v) {
    v.field("YesBtn", YesBtn);
    v.field("CloseBtn", CloseBtn);
    v.field("ProgressAnim", ProgressAnim);
    v.field("textTitle", textTitle);
    v.field("textContent", textContent);
    v.field("YesBtnText", YesBtnText);
}

void UISaveLoadPanel::awake() {
    UIPopupPanel::awake();
    // The listener reads yesAction_ at the moment of the click, so one binding serves both
    // meanings of the button: Load after a saved game was found, Close otherwise.
    if (auto* b = YesBtn.get()) yesToken_ = b->onClick.add([this] {
        if (yesAction_ == YesAction::Load) {
            OnLoad();
        } else {
            OnClickYesBtn();
        }
    });
    if (auto* b = CloseBtn.get()) closeToken_ = b->onClick.add([this] { OnClickCloseBtn(); });
}

void UISaveLoadPanel::onDestroy() {
    // Both listeners capture this, so they must leave the buttons before the popup is gone.
    if (auto* b = YesBtn.get()) b->onClick.remove(yesToken_);
    if (auto* b = CloseBtn.get()) b->onClick.remove(closeToken_);
    // The main scene going away mid-wait must not leave the game blocked.
    SetBlocker(false);
}

UISaveLoadPanel* UISaveLoadPanel::Instance() {
    auto* meta = MetaSceneInstances::Instance();
    return meta ? meta->TheUISaveLoadPanel.get() : nullptr;
}

engine::Ref<UISaveLoadPanel> UISaveLoadPanel::OpenFromSettings(const char* titleKey) {
    auto* popup = Instance();
    if (!popup) {
        engine::logError("UISaveLoadPanel: no save popup in the main scene");
        return {};
    }
    popup->gameObject()->setActive(true);
    popup->Open(titleKey);
    return engine::Ref<UISaveLoadPanel>(popup);
}

void UISaveLoadPanel::StartSave() {
    auto self = OpenFromSettings("SETTING_08");
    if (!self) return;
    // Set before the service is called, so an answer that comes back inside SaveGame already finds
    // its kind of work. Open does not touch work_.
    self->work_ = Work::Save;
    GpgsManager::SaveGame();
}

void UISaveLoadPanel::StartLoad() {
    auto self = OpenFromSettings("SETTING_10");
    if (!self) return;
    self->work_ = Work::Load;
    // Without an argument this is only the lookup, answered through OnCloudLoadCheck; OnLoad later
    // passes the metadata found to read the bytes.
    GpgsManager::LoadGame();
}

void UISaveLoadPanel::OnCloudWorkSuccess(const std::optional<std::vector<uint8_t>>& bytes) {
    if (work_ == Work::Save) {
        OnSaveComplete();
    } else if (work_ == Work::Load && bytes) {
        OnRestoreBytes(*bytes);
    }
}

void UISaveLoadPanel::OnCloudWorkFail() {
    if (work_ == Work::Save) {
        OnSaveFailure();
    } else if (work_ == Work::Load) {
        // A failed lookup and a failed read end alike, as no saved game found.
        OnLoadCheck(std::nullopt);
    }
}

void UISaveLoadPanel::OnCloudLoadCheck(std::optional<engine::SavedGameMetadata> game) {
    if (work_ == Work::Load) OnLoadCheck(std::move(game));
}

void UISaveLoadPanel::SetBlocker(bool up) {
    // Passes on changes only: after ShowOutcome has lowered the blocker, the SetBlocker(false) in
    // Close returns here.
    if (blockerUp_ == up) return;
    blockerUp_ = up;
    if (!ApplicationManager::IsInstanceNull()) ApplicationManager::Instance()->SetPreventEmpty(up);
}

void UISaveLoadPanel::SetContent(const char* key) {
    if (auto* t = textContent.get()) t->ForceKeyChange(key);
}

void UISaveLoadPanel::Open(const std::string& TitleTextKey) {
    // Drawn over the settings popup that opens it, whatever their order in the scene.
    gameObject()->setAsLastSibling();
    UIPopupPanel::Open();
    state_ = State::Waiting;
    yesAction_ = YesAction::Close;
    // Metadata from an earlier lookup must not survive into a new one, or OnLoad could read the
    // wrong saved game.
    lastGamedata.reset();
    if (auto* t = textTitle.get()) t->ForceKeyChange(TitleTextKey);
    SetContent("COMMON_33");
    // Neither button can be pressed during the wait; ShowOutcome brings both back.
    setShown(YesBtn.get(), false);
    setShown(CloseBtn.get(), false);
    if (auto* p = ProgressAnim.get()) p->setActive(true);
    SetBlocker(true);
}

void UISaveLoadPanel::ShowOutcome(State state, const char* contentKey, const char* yesKey, YesAction action) {
    SetBlocker(false);
    state_ = state;
    yesAction_ = action;
    if (auto* p = ProgressAnim.get()) p->setActive(false);
    SetContent(contentKey);
    if (auto* t = YesBtnText.get()) t->ForceKeyChange(yesKey);
    setShown(YesBtn.get(), true);
    setShown(CloseBtn.get(), true);
}

void UISaveLoadPanel::OnSaveComplete() {
    ShowOutcome(State::Saved, "SETTING_09", "COMMON_03", YesAction::Close);
}

void UISaveLoadPanel::OnSaveFailure() {
    ShowOutcome(State::SaveFailed, "DISCONNECT_01", "COMMON_03", YesAction::Close);
}

void UISaveLoadPanel::OnLoadCheck(std::optional<engine::SavedGameMetadata> metadata) {
    if (metadata) {
        // Kept past this call because OnLoad needs it when the player confirms.
        lastGamedata = std::move(metadata);
        ShowOutcome(State::Found, "SETTING_12", "SETTING_10", YesAction::Load);
    } else {
        ShowOutcome(State::NotFound, "SETTING_13", "COMMON_03", YesAction::Close);
    }
}

void UISaveLoadPanel::OnLoad() {
    if (!lastGamedata) {
        OnLoadCheck(std::nullopt);
        return;
    }
    state_ = State::Restoring;
    // The buttons stay visible during the read, so a second tap on yes closes the popup instead of
    // starting another read.
    yesAction_ = YesAction::Close;
    SetContent("SETTING_11");
    if (auto* t = YesBtnText.get()) t->ForceKeyChange("COMMON_03");
    GpgsManager::LoadGame(*lastGamedata);
}

void UISaveLoadPanel::OnRestoreBytes(const std::vector<uint8_t>& bytes) {
    std::string why;
    auto* user = UserData::IsInstanceNull() ? nullptr : UserData::Instance();
    // The raw check first, then the validating load into a temporary: the player's state is replaced
    // only by bytes that decode and validate whole.
    if (!user || !user->CheckRawCompressDataExternal(bytes) || !user->LoadRawDataExternal(bytes, &why)) {
        // Only the load step receives why; with no user data or a failed raw check it stays empty
        // and the separator is left out.
        engine::logError("UISaveLoadPanel: the saved game cannot be restored", why.empty() ? "" : ": ", why);
        OnLoadCheck(std::nullopt);
        return;
    }
    engine::logInfo("UISaveLoadPanel: the saved game was restored");
    // The player may have closed the popup during the read. The restore still goes through, and
    // only a second Close is skipped.
    if (state_ != State::Closed) Close();
    if (auto* flow = SceneStateManager::Instance()) {
        SceneChangeStateMessage msg;
        msg.TheSceneState = SceneState::Main;
        msg.StringValue = std::string(SceneStateManager::kNoInterstitialAds);
        flow->SendMessage(msg);
    }
}

bool UISaveLoadPanel::Close() {
    SetBlocker(false);
    state_ = State::Closed;
    return UIPopupPanel::Close();
}
