#include "meta/settings/ui_language_panel.hpp"

#include <algorithm>

#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "foundation/localize_text.hpp"

namespace {

// A language button holds its name's text, with the localized-text component.
LocalizeTMText* NameOf(engine::GameObject* button) {
    return button ? button->getComponentInChildren<LocalizeTMText>(true) : nullptr;
}

}  // namespace

void UILanguagePanel::visitFields(engine::FieldVisitor& v) {
    v.field("ButtonPrefab", ButtonPrefab);
    v.field("CloseBtn", CloseBtn);
    v.field("TheGridLayoutGroup", TheGridLayoutGroup);
}

void UILanguagePanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UILanguagePanel::onDestroy() {
    if (auto* b = CloseBtn.get()) b->onClick.remove(closeToken_);
}

void UILanguagePanel::OnCreate() {
    if (auto* b = CloseBtn.get()) {
        b->onClick.remove(closeToken_);
        closeToken_ = b->onClick.add([this] { Close(); });
    }
}

void UILanguagePanel::Open() {
    UIPopupPanel::Open();
    InitButtons();
}

bool UILanguagePanel::Close() {
    return UIPopupPanel::Close();
}

void UILanguagePanel::InitButtons() {
    auto* grid = TheGridLayoutGroup.get();
    if (!grid) {
        engine::logError("UILanguagePanel: no grid for the language buttons");
        return;
    }
    engine::GameObject* parent = grid->gameObject();
    const auto& languages = LocalizationKeywordMapper::LanguageByKeyword();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const LanguageNumber language = languages[i].second;
        engine::GameObject* item = i < parent->childCount() ? parent->child(i) : nullptr;
        if (!item) item = engine::content::Library::shared().instantiate(ButtonPrefab, parent);
        if (!item) {
            engine::logError("UILanguagePanel: cannot make a language button from '", ButtonPrefab, "'");
            return;
        }
        item->setName("Language_" + languages[i].first);
        if (auto* text = NameOf(item)) {
            text->IsForceLanguage = true;
            text->ForceLanguage = language;
            text->Key = kLanguageNameKey;
            // Off and on again: the name is written anew in its own language and face.
            text->setEnabled(false);
            text->setEnabled(true);
        }
        if (auto* button = item->getComponent<engine::ui::Button>()) {
            // Only this popup's own listener goes; the button's click sound stays.
            if (i < clickTokens_.size()) button->onClick.remove(clickTokens_[i]);
            clickTokens_.resize(std::max(clickTokens_.size(), i + 1));
            clickTokens_[i] = button->onClick.add([this, language] { OnClickLanguage(language); });
        }
        item->setActive(true);
    }
    // The buttons do not move while the popup is open: lay them out once.
    grid->setEnabled(true);
    grid->layout();
    grid->setEnabled(false);
}

void UILanguagePanel::OnClickLanguage(LanguageNumber language) {
    if (UserData::IsInstanceNull()) return;
    // Storing the current language again changes and redraws nothing.
    UserData::Instance()->SetLastLanguage(language);
}
