/*
 * Runs the settings popup: it binds the buttons and switches, shows the stored choices on opening
 * and hands each action to another popup, the link opener, UserData or LocalPushManager. OnCreate,
 * called from awake, drops earlier listeners before it binds new ones, and onDestroy drops the
 * last set. Values travel both ways: Open writes the stored ones into the switches, and the switch
 * handlers send the player's changes back.
 */
#include "meta/settings/ui_setting_panel.hpp"

#include "data/constant.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/link_opener.hpp"
#include "foundation/localize_text.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/meta_scene_instances.hpp"
#include "meta/saveload/ui_save_load_panel.hpp"
#include "services/reminders/local_push_manager.hpp"

namespace {

// The two icons are opposites. A list with fewer than two entries, or an empty reference in it, is
// tolerated and that icon is skipped.
void ShowOnOff(const std::vector<engine::Ref<engine::GameObject>>& icons, bool on) {
    if (icons.size() > 0 && icons[0]) icons[0]->setActive(on);
    if (icons.size() > 1 && icons[1]) icons[1]->setActive(!on);
}

std::string PlayerMuid() {
    if (UserData::IsInstanceNull()) return {};
    // Both the personal data and the id inside it can be absent; either case gives an empty
    // string.
    const auto& personal = UserData::Instance()->ThePackedUserData().ThePackedUserPersonalData;
    return personal && personal->MUID() ? *personal->MUID() : std::string();
}

}  // namespace

// An empty url stops here, with what naming the link in the log. Any other url is left to the link
// opener, whose answer is returned.
bool OpenSettingLink(const std::string& what, const std::string& url) {
    if (url.empty()) {
        engine::logError("settings: no ", what, " link in this build");
        return false;
    }
    return engine::LinkOpener::shared().open(url);
}

void UISettingPanel::ShowUserIdLine(engine::ui::Text* text) {
    if (!text) return;
    // Starting at 0, substr accepts any length: "ABCDEFGHIJKL" becomes "ABCDEFGHIJ", "ABC" stays
    // whole and an empty id stays empty.
    const std::string id = PlayerMuid().substr(0, 10);
    // With the localized component the id is a format argument, so the words around it follow the
    // language; without it the bare id is written.
    if (auto* loc = text->gameObject()->getComponent<LocalizeTMText>())
        loc->ForceKeyChangeWithFormat("SETTING_18", {FormatArg(id)});
    else
        text->text = id;
}

UISettingPanel* UISettingPanel::Instance() {
    auto* meta = MetaSceneInstances::Instance();
    return meta ? meta->TheUISettingPanel.get() : nullptr;
}

void UISettingPanel::visitFields(engine::FieldVisitor& v) {
    v.field("CloseBtn", CloseBtn);
    v.field("LanguageBtn", LanguageBtn);
    v.field("TermsBtn", TermsBtn);
    v.field("CSBtn", CSBtn);
    v.field("HelpBtn", HelpBtn);
    v.field("SaveBtn", SaveBtn);
    v.field("LoadBtn", LoadBtn);
    v.field("SFXToggle", SFXToggle);
    v.field("SFXIconOnOff", SFXIconOnOff);
    v.field("AlarmToggle", AlarmToggle);
    v.field("AlarmIconOnOff", AlarmIconOnOff);
    v.field("TheUILanguagePanel", TheUILanguagePanel);
    v.field("TheUICSPanel", TheUICSPanel);
    v.field("TheUIHelpPanel", TheUIHelpPanel);
    v.field("UserIDText", UserIDText);
    v.field("VersionText", VersionText);
}

void UISettingPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UISettingPanel::onDestroy() {
    Unbind();
}

void UISettingPanel::Unbind() {
    // The lists hold plain pointers, so each button and toggle must still exist when its listener
    // is removed. Clearing the lists lets Unbind run again with nothing to do.
    for (auto& [b, token] : buttons_) b->onClick.remove(token);
    for (auto& [t, token] : toggles_) t->onValueChanged.remove(token);
    buttons_.clear();
    toggles_.clear();
}

void UISettingPanel::OnCreate() {
    // Without this, a second OnCreate would leave two listeners on each button and one click would
    // act twice.
    Unbind();
    auto bind = [this](engine::Ref<engine::ui::Button>& ref, std::function<void()> action) {
        // A button that is not set in the scene is passed over, and the rest still work.
        if (auto* b = ref.get()) buttons_.emplace_back(b, b->onClick.add(std::move(action)));
    };
    bind(CloseBtn, [this] { Close(); });
    // The target popup is looked up at the click, not when the button is bound.
    bind(LanguageBtn, [this] { ActivateAndOpen(TheUILanguagePanel.get()); });
    bind(TermsBtn, [] { OpenSettingLink("privacy-policy", Constant::URL_Terms()); });
    bind(CSBtn, [this] { ActivateAndOpen(TheUICSPanel.get()); });
    bind(HelpBtn, [this] { OnClickHelp(); });
    bind(SaveBtn, [] { UISaveLoadPanel::StartSave(); });
    bind(LoadBtn, [] { UISaveLoadPanel::StartLoad(); });
    auto bindToggle = [this](engine::Ref<engine::ui::Toggle>& ref, void (UISettingPanel::*handler)(bool)) {
        if (auto* t = ref.get()) toggles_.emplace_back(t, t->onValueChanged.add([this, handler](bool on) {
            (this->*handler)(on);
        }));
    };
    bindToggle(SFXToggle, &UISettingPanel::OnValueChangedSFX);
    bindToggle(AlarmToggle, &UISettingPanel::OnValueChangedAlarm);
    if (auto* t = VersionText.get())
        t->text = "android ver " + (UserData::IsInstanceNull() ? std::string() : UserData::Instance()->GetAppFullVersion());
}

void UISettingPanel::Open() {
    UIPopupPanel::Open();
    if (!UserData::IsInstanceNull()) {
        auto* u = UserData::Instance();
        // A switch that changes here runs its handler (the reminders are scheduled again); the icons
        // follow the stored values either way.
        const bool sfx = u->IsSFX(), alarm = u->IsAlarm();
        // Both stored values were read before either switch is set, so nothing a handler does here
        // can alter what the other switch or the icons show.
        if (auto* t = SFXToggle.get()) t->setIsOn(sfx);
        if (auto* t = AlarmToggle.get()) t->setIsOn(alarm);
        ShowOnOff(SFXIconOnOff, sfx);
        ShowOnOff(AlarmIconOnOff, alarm);
    }
    // Runs without user data too; the id is then empty.
    ShowUserIdLine(UserIDText.get());
}

bool UISettingPanel::Close() {
    return UIPopupPanel::Close();
}

void UISettingPanel::OnClickHelp() {
    // The help page brings the settings back when it closes.
    ActivateAndOpen(TheUIHelpPanel.get());
    Close();
}

void UISettingPanel::OnValueChangedSFX(bool isOn) {
    // The icons below follow the switch even when there is no user data to store the choice in.
    if (!UserData::IsInstanceNull()) UserData::Instance()->SetIsSFX(isOn);
    ShowOnOff(SFXIconOnOff, isOn);
}

void UISettingPanel::OnValueChangedAlarm(bool isOn) {
    // Stores the choice; on schedules the week of reminders again, off cancels them at once.
    LocalPushManager::Instance()->SwitchReminders(isOn);
    ShowOnOff(AlarmIconOnOff, isOn);
}
