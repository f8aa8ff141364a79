#pragma once
// The language choice: one button per language, each showing the language's own name in that
// language's face. A choice applies at once and leaves the popup open.
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/grid_layout.hpp"
#include "foundation/popup.hpp"
#include "foundation/localization_keyword_mapper.hpp"

class UILanguagePanel : public UIPopupPanel {
public:
    // The key whose text in each language is that language's own name.
    static constexpr const char* kLanguageNameKey = "LANGUAGE_NAME";

    std::string ButtonPrefab;  // template of one language button
    engine::Ref<engine::ui::Button> CloseBtn;
    engine::Ref<engine::ui::GridLayout> TheGridLayoutGroup;

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    // Makes (first open) or reuses (later opens) one button per language, in the mapper's order.
    void InitButtons();
    void OnClickLanguage(LanguageNumber language);

    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::ListenerToken closeToken_ = 0;
    std::vector<engine::ListenerToken> clickTokens_;  // by button index
};
