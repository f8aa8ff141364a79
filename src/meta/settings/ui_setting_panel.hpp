#pragma once
// The settings popup of the main menu: the effects and reminders switches, the player's id and the app
// version, and the ways to the language choice, support, help, the privacy page and the cloud save and
// restore.
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/toggle.hpp"
#include "foundation/popup.hpp"

class UISettingPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> CloseBtn, LanguageBtn, TermsBtn, CSBtn, HelpBtn, SaveBtn, LoadBtn;
    // Each switch shows icon [0] while on and [1] while off.
    engine::Ref<engine::ui::Toggle> SFXToggle, AlarmToggle;
    std::vector<engine::Ref<engine::GameObject>> SFXIconOnOff, AlarmIconOnOff;
    engine::Ref<UIPopupPanel> TheUILanguagePanel, TheUICSPanel, TheUIHelpPanel;
    engine::Ref<engine::ui::Text> UserIDText, VersionText;

    // The player's id line ("User ID : " in the player's language, then the first ten characters of
    // the id, a shorter id whole) on `text`; the settings and the support page show the same line.
    static void ShowUserIdLine(engine::ui::Text* text);
    // The settings popup of the main scene, or none.
    static UISettingPanel* Instance();

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

    void OnValueChangedSFX(bool isOn);
    void OnValueChangedAlarm(bool isOn);

private:
    void OnClickHelp();
    void Unbind();
    std::vector<std::pair<engine::ui::Button*, engine::ListenerToken>> buttons_;
    std::vector<std::pair<engine::ui::Toggle*, engine::ListenerToken>> toggles_;
};

// Opens a web or store link through the platform's link opener; anything else is refused and
// logged. The popup that asked stays as it is either way.
bool OpenSettingLink(const std::string& what, const std::string& url);
