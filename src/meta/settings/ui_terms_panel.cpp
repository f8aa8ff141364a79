#include "meta/settings/ui_terms_panel.hpp"

#include <algorithm>
#include <string>

#include "app/title_scene_entry.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "services/ads/ads_manager.hpp"

namespace {

// The agreement's text is as tall as it needs (and a margin); its scroll content follows. `fitted`
// remembers the text and font it was fitted for: the language's font arrives after the text.
void FitAgreement(LocalizeTMText* loc, engine::ui::RectTransform* content, std::string& fitted) {
    auto* text = loc ? loc->gameObject()->getComponent<engine::ui::Text>() : nullptr;
    if (!text) return;
    std::string now = text->font + '\n' + text->text;
    if (now == fitted) return;
    fitted = std::move(now);
    const float height = text->preferredHeight() + 10;
    if (auto* rect = engine::ui::rectOf(text->gameObject())) rect->sizeDelta.y = height;
    if (content) content->sizeDelta.y = height;
}

}  // namespace

void UITermsPanel::visitFields(engine::FieldVisitor& v) {
    v.field("Yes1Toggle", Yes1Toggle);
    v.field("Yes2Toggle", Yes2Toggle);
    v.field("Agreement1TexLoc", Agreement1TexLoc);
    v.field("Agreement2TexLoc", Agreement2TexLoc);
    v.field("Agreement1ContentRTTrans", Agreement1ContentRTTrans);
    v.field("Agreement2ContentRTTrans", Agreement2ContentRTTrans);
}

void UITermsPanel::OnCreate() {
    toggles_.Clear();
    toggles_.Bind(Yes1Toggle, [this](bool on) { OnValueChangedYes(on); });
    toggles_.Bind(Yes2Toggle, [this](bool on) { OnValueChangedYes(on); });
}

void UITermsPanel::Open() {
    UIPopupPanel::Open();
    AdsManager::Instance().HideBannerView();
    _checkedCount = 0;
    accepted_ = false;
    if (auto* t = Yes1Toggle.get()) t->setIsOn(false, false);
    if (auto* t = Yes2Toggle.get()) t->setIsOn(false, false);
    fitted1_.clear();
    fitted2_.clear();
    lateUpdate();
}

void UITermsPanel::lateUpdate() {
    FitAgreement(Agreement1TexLoc.get(), Agreement1ContentRTTrans.get(), fitted1_);
    FitAgreement(Agreement2TexLoc.get(), Agreement2ContentRTTrans.get(), fitted2_);
}

void UITermsPanel::OnValueChangedYes(bool isOn) {
    if (isOn) {
        if (++_checkedCount > 1) Close();
    } else {
        _checkedCount = std::max(_checkedCount - 1, 0);
    }
}

bool UITermsPanel::Close() {
    if (_checkedCount < 2) return false;
    // The first-run steps run once for the acceptance, however often Close is called after it.
    if (accepted_) return UIPopupPanel::Close();
    accepted_ = true;
    TitleSceneEntry::ReportFirstRun();
    // The popup's object is inactive by then: the rest waits on the engine side.
    engine::callNextFrame(nullptr, [] {
        if (auto* menu = UIMainMenuPanel::Instance()) menu->ForceSetupFromRemoveADItem();
        TitleSceneEntry::EnterFirstRunGame();
    });
    return UIPopupPanel::Close();
}
