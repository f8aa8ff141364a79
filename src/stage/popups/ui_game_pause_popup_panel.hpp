#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/toggle.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"
#include "foundation/bound_buttons.hpp"

// The pause popup: holds game time still while open, a sound-effects switch, a tip about a random
// game item, and Resume / Retry / Main menu (the last asks first).
class UIGamePausePopupPanel : public UIPopupPanel {
public:
    std::vector<engine::Ref<engine::ui::Image>> SFXIconOnOff;  // [0] effects on, [1] off
    engine::Ref<engine::ui::Toggle> SFXToggle;
    engine::Ref<engine::ui::Text> StageStaticText, StageText;
    engine::Ref<engine::ui::Image> ItemDescIconImg;
    engine::Ref<LocalizeTMText> ItemDescTextLoc;
    engine::Ref<engine::ui::Button> GotoMainBtn, RetryBtn, ResumeBtn;
    float _storedTimeScale = 1;

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void RegistEvent();
    void OnClickGotoMainBtn();
    void OnClickRetryBtn();
    void OnClickResumeBtn() { Close(); }
    void OnValueChangedSFXToggle(bool isOn);

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void ShowSFXIcons(bool on);
    BoundButtons buttons_;
    engine::ListenerToken toggleToken_ = 0;
    engine::Ref<engine::ui::Toggle> boundToggle_;
};

// A yes/no question over play (the pause popup's "back to the menu?").
class UIGameTemplatePopupPanel : public UIPopupPanel {
public:
    engine::Ref<engine::ui::Button> YesBtn, NoBtn;
    engine::Ref<LocalizeTMText> TitleText, DescText, YesText, NoText;
    std::function<void()> _yesAciton;

    void OnCreate() override;
    using UIPopupPanel::Open;
    void Open(const std::string& titleLocKey, const std::string& descLocKey, std::function<void()> yesAction,
              const std::string& yesLocKey, const std::string& noLocKey);
    bool Close() override;
    void OnClickYesBtn();
    void OnClickNoBtn() { Close(); }

    void awake() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
};
