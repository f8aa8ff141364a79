#pragma once
// Localized texts: a component beside a text renderer holds a localization key (and optional format
// values), writes the key's text in the player's language, and gives the renderer that language's font
// and, when asked, one of its shadow styles once the fonts have loaded.
//
// In a scene or template:
//   {"type": "Text", "fontSize": 40, ...}, {"type": "LocalizeTMText", "Key": "MAIN_PLAY", "TMFontIndex": 2}
// From code: text->ForceKeyChange("COMMON_40") or ForceKeyChangeWithFormat("MAIN_STAGE", {stage + 1}).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui_dump.hpp"
#include "foundation/composite_format.hpp"
#include "foundation/localization_keyword_mapper.hpp"

namespace engine {
class TextRenderer;
namespace ui {
class Text;
}
}  // namespace engine

class ILanguageChange {
public:
    virtual ~ILanguageChange() = default;
    virtual void OnLanguageChange() = 0;
};

// A language's font and its ten style slots ("Shadow" .. "Shadow8", then two empty ones).
struct LocalizeFontMaterials {
    std::string FontAsset;
    std::array<std::string, 10> Materials;
};

// What the localized texts read from the game's data; the data layer installs it with its tables
// (Upward<ILocalizeTextSource>::Install). Each body is the unconnected default: no table, no fonts.
class ILocalizeTextSource {
public:
    virtual ~ILocalizeTextSource() = default;
    // The entry's text in `language`; nullopt when the key or that language is not in the table.
    virtual std::optional<std::string> EntryText(const std::string& /*key*/, LanguageNumber /*language*/) {
        return std::nullopt;
    }
    // The language before the player store has handed one down (the developer galleries): the stored
    // choice, then the device's.
    virtual LanguageNumber DefaultLanguage() { return kLanguageEnglish; }
    // The font and styles of a language; nullptr when it has none.
    virtual const LocalizeFontMaterials* FontMaterials(LanguageNumber /*language*/) { return nullptr; }
    // The language a loaded font belongs to; nullopt for any other font.
    virtual std::optional<LanguageNumber> FontLanguage(const std::string& /*fontAsset*/) { return std::nullopt; }
    // Loads still pending; the font step waits until there are none.
    virtual int PendingLoads() { return 0; }
};

ILocalizeTextSource* LocalizeTextSource();
void SetLocalizeTextSource(ILocalizeTextSource* source);
// The player's language as the texts show it. The player store hands it down when it is made and at
// every change; none puts back the source's default. Setting it redraws nothing by itself.
LanguageNumber PlayerLanguage();
void SetPlayerLanguage(std::optional<LanguageNumber> language);

// Shared by the screen-space and world-space components; TextT is the renderer they write to.
template <class Self, class TextT>
class LocalizeTextBase : public engine::Component, public ILanguageChange, public engine::ui::TextKeySource {
public:
    std::string Key;                  // empty: the text is left alone, only the style is set
    engine::Ref<TextT> TextInst;      // the renderer on the same object unless set
    int TMFontIndex = -1;             // 0..7: "Shadow".."Shadow8"; below 0 the style is left alone
    bool IsForceLanguage = false;     // use ForceLanguage instead of the player's language
    LanguageNumber ForceLanguage = kLanguageEnglish;
    std::vector<FormatArg> _paramValues;  // values for a text with placeholders

    LocalizeTextBase();
    ~LocalizeTextBase() override;

    // Clears the values, sets the key and refreshes when active.
    void ForceKeyChange(const std::string& key);
    // Sets the values and the key and refreshes when active.
    void ForceKeyChangeWithFormat(const std::string& key, std::vector<FormatArg> paramValues);
    // Refreshes when active; otherwise the next enabling refreshes.
    void OnLanguageChange() override;
    // Writes the text now and the font once no load is pending.
    void Refresh();

    // Every live component of this class, in order of creation.
    static std::vector<Self*> LocalizeTextList();
    // Tells every live component of this class that the language changed, in list order.
    static void LocalizeChanged();
    // The key's text in the player's language; the empty text (logged) on any failure.
    static std::string GetLocalizeText(const std::string& key);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void visitFields(engine::FieldVisitor& v) override;
    // The headless dump names the key a label shows.
    std::string textKey() const override { return Key; }

private:
    static std::vector<LocalizeTextBase*>& list();
    void waitThenApplyFont(LanguageNumber language, bool setFont);
    void applyFont(LanguageNumber language, bool setFont);
    engine::RoutineId fontWait_ = 0;
    bool waiting_ = false;
};

// Beside a screen-space text (engine::ui::Text).
class LocalizeTMText : public LocalizeTextBase<LocalizeTMText, engine::ui::Text> {};
// Beside a world-space text (engine::TextRenderer).
class LocalizeTMTextMesh : public LocalizeTextBase<LocalizeTMTextMesh, engine::TextRenderer> {};

// The text of `key` in `language`, formatted with `values` (none: the text as it stands); an empty text
// falls back to English. nullopt, with the reason, when the key, the language or the format fails.
std::optional<std::string> ResolveLocalizedText(const std::string& key, LanguageNumber language,
                                                const std::vector<FormatArg>& values, std::string* error);

void RegisterLocalizeTextComponents();
