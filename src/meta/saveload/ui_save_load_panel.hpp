#pragma once
// The cloud save and restore popup: waits (holding the input blocker) while the games service works,
// then shows the outcome; a saved game found for a restore is loaded only after the player confirms.
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/games_service_stand_in.hpp"
#include "engine/ui/button.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"

class UISaveLoadPanel : public UIPopupPanel {
public:
    // What the popup shows now.
    enum class State { Closed, Waiting, Saved, SaveFailed, Found, NotFound, Restoring };

    engine::Ref<engine::ui::Button> YesBtn, CloseBtn;
    engine::Ref<engine::GameObject> ProgressAnim;
    engine::Ref<LocalizeTMText> textTitle, textContent, YesBtnText;
    std::optional<engine::SavedGameMetadata> lastGamedata;

    // The main scene's popup, or none before the main scene is up.
    static UISaveLoadPanel* Instance();
    // The settings popup's two buttons: open this popup and start the save, or the lookup of a saved
    // game to restore (the restore itself waits for the player's confirmation).
    static void StartSave();
    static void StartLoad();

    // The cloud save's answers, to the work this popup started last (ConnectMetaScreens routes them);
    // nothing before it started any.
    void OnCloudWorkSuccess(const std::optional<std::vector<uint8_t>>& bytes);
    void OnCloudWorkFail();
    void OnCloudLoadCheck(std::optional<engine::SavedGameMetadata> game);

    // The waiting state under the title key ("SETTING_08" save, "SETTING_10" restore).
    void Open(const std::string& TitleTextKey);
    void OnSaveComplete();
    void OnSaveFailure();
    void OnLoadCheck(std::optional<engine::SavedGameMetadata> metadata);
    // The confirm button after a saved game was found: reads it.
    void OnLoad();
    // The read bytes: checked, then they replace the player state and the menu is entered again;
    // bad bytes show the failure and change nothing.
    void OnRestoreBytes(const std::vector<uint8_t>& bytes);
    bool Close() override;
    void OnClickYesBtn() { Close(); }
    void OnClickCloseBtn() { Close(); }

    State CurrentState() const { return state_; }
    bool HoldsBlocker() const { return blockerUp_; }

    void Open() override { Open("SETTING_08"); }
    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    enum class YesAction { Close, Load };
    enum class Work { None, Save, Load };
    // The main scene's popup shown in its waiting state under the title key; none (logged) without one.
    static engine::Ref<UISaveLoadPanel> OpenFromSettings(const char* titleKey);
    // Ends the waiting state: the blocker comes down once, whichever outcome ends it.
    void ShowOutcome(State state, const char* contentKey, const char* yesKey, YesAction action);
    void SetBlocker(bool up);
    void SetContent(const char* key);

    State state_ = State::Closed;
    YesAction yesAction_ = YesAction::Close;
    Work work_ = Work::None;
    bool blockerUp_ = false;
    engine::ListenerToken yesToken_ = 0, closeToken_ = 0;
};
