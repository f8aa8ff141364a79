/*
 * Turns localization keys into text and puts text, font and material on the renderer of each
 * component. Enabling, a key change and a language change all lead to Refresh, which writes the
 * text at once and leaves the font to waitThenApplyFont, held back while loads are pending. The
 * player's language is one value shared by the whole program, and each component type keeps its
 * own list of live instances. A new language has to be set with SetPlayerLanguage before
 * LocalizeChanged walks that list.
 */
#include "foundation/localize_text.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/tween.hpp"
#include "foundation/upward.hpp"

namespace {

// Empty means no choice was made, and PlayerLanguage then follows the source's default.
std::optional<LanguageNumber>& playerLanguageRef() {
    static std::optional<LanguageNumber> language;
    return language;
}

// Writes *error without checking it, so callers must pass a real string; ResolveLocalizedText
// hands its own pointer on and needs the same.
std::optional<std::string> entryText(const std::string& key, LanguageNumber language, std::string* error) {
    auto* source = LocalizeTextSource();
    if (!source) {
        *error = "no localization table is loaded";
        return std::nullopt;
    }
    auto text = source->EntryText(key, language);
    if (!text) *error = engine::cat("key ", key, " has no text for language ", language);
    return text;
}

std::optional<std::string> formatted(const std::string& text, const std::vector<FormatArg>& values,
                                     const std::string& key, std::string* error) {
    // Without values the text skips the formatter, so "{0}" and doubled braces stay exactly as
    // written.
    if (values.empty()) return text;
    std::string why;
    auto out = CompositeFormat(text, values, &why);
    if (!out) *error = engine::cat("key ", key, ": ", why);
    return out;
}

}  // namespace

ILocalizeTextSource* LocalizeTextSource() {
    return Upward<ILocalizeTextSource>::IsConnected() ? &Upward<ILocalizeTextSource>::Get() : nullptr;
}

// While no source is connected this answers English, even if a language has been set.
LanguageNumber PlayerLanguage() {
    auto* source = LocalizeTextSource();
    if (!source) return kLanguageEnglish;
    return playerLanguageRef() ? *playerLanguageRef() : source->DefaultLanguage();
}

void SetPlayerLanguage(std::optional<LanguageNumber> language) {
    playerLanguageRef() = language;
}

// English steps in only for a text that is present but empty: language 9 with "" is looked up
// again as 10. A missing entry or a format that does not fit its values gives nullopt without
// trying English.
std::optional<std::string> ResolveLocalizedText(const std::string& key, LanguageNumber language,
                                                const std::vector<FormatArg>& values, std::string* error) {
    auto text = entryText(key, language, error);
    if (!text) return std::nullopt;
    auto out = formatted(*text, values, key, error);
    if (!out) return std::nullopt;
    if (!out->empty() || language == kLanguageEnglish) return out;
    auto english = entryText(key, kLanguageEnglish, error);
    if (!english) return std::nullopt;
    return formatted(*english, values, key, error);
}

// The static belongs to one instantiation, so UI texts and world-space texts never share a list,
// and each kind needs its own LocalizeChanged call.
template <class Self, class TextT>
std::vector<LocalizeTextBase<Self, TextT>*>& LocalizeTextBase<Self, TextT>::list() {
    static std::vector<LocalizeTextBase*> l;
    return l;
}

// The list holds the base: the derived part does not exist yet while the base is built or destroyed.
template <class Self, class TextT>
LocalizeTextBase<Self, TextT>::LocalizeTextBase() {
    list().push_back(this);
}

template <class Self, class TextT>
LocalizeTextBase<Self, TextT>::~LocalizeTextBase() {
    auto& l = list();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// The cast is valid only for fully built components, so this must not be called while one is being
// constructed or destroyed.
template <class Self, class TextT>
std::vector<Self*> LocalizeTextBase<Self, TextT>::LocalizeTextList() {
    std::vector<Self*> out;
    for (auto* c : list())
        out.push_back(static_cast<Self*>(c));
    return out;
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::LocalizeChanged() {
    // A refresh may create or destroy texts; walk the ones alive now.
    std::vector<engine::Ref<LocalizeTextBase>> now(list().begin(), list().end());
    for (auto& t : now)
        if (auto* c = t.get()) c->OnLanguageChange();
}

// Returns the raw entry: no values are filled in and an empty text does not fall back to English.
// A failure is logged and gives an empty string.
template <class Self, class TextT>
std::string LocalizeTextBase<Self, TextT>::GetLocalizeText(const std::string& key) {
    std::string error;
    auto text = entryText(key, PlayerLanguage(), &error);
    if (text) return *text;
    engine::logError("LocalizeText: ", error);
    return {};
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::visitFields(engine::FieldVisitor& v) {
    v.field("Key", Key);
    v.field("TextInst", TextInst);
    v.field("TMFontIndex", TMFontIndex);
    v.field("IsForceLanguage", IsForceLanguage);
    v.field("ForceLanguage", ForceLanguage);
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::awake() {
    if (!TextInst) TextInst = gameObject()->template getComponent<TextT>();
}

// Also catches up on key and language changes that came while the object was inactive, since those
// skip Refresh.
template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::onEnable() {
    Refresh();
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::onDisable() {
    // The host's routines stop with it; the next enabling refreshes.
    waiting_ = false;
}

// Old values are dropped so they are not formatted into the new key's text. On an inactive object
// only the key is stored.
template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::ForceKeyChange(const std::string& key) {
    _paramValues.clear();
    Key = key;
    if (gameObject() && gameObject()->activeInHierarchy()) Refresh();
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::ForceKeyChangeWithFormat(const std::string& key,
                                                            std::vector<FormatArg> paramValues) {
    _paramValues = std::move(paramValues);
    Key = key;
    if (gameObject() && gameObject()->activeInHierarchy()) Refresh();
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::OnLanguageChange() {
    if (gameObject() && gameObject()->activeInHierarchy()) Refresh();
}

// An empty key leaves the text and font alone and only lets the material be set. When resolving
// fails, the text is blanked and the font follows the player's language instead of the forced one.
template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::Refresh() {
    if (!TextInst && gameObject()) TextInst = gameObject()->template getComponent<TextT>();
    const LanguageNumber player = PlayerLanguage();
    if (Key.empty()) {
        waitThenApplyFont(player, false);
        return;
    }
    const LanguageNumber language = IsForceLanguage ? ForceLanguage : player;
    std::string error;
    auto text = ResolveLocalizedText(Key, language, _paramValues, &error);
    if (!text) engine::logError("LocalizeText: ", error);
    if (auto* t = TextInst.get()) t->text = text ? *text : std::string();
    waitThenApplyFont(text ? language : player, true);
}

// At most one wait runs per component: a newer request stops the older one, which would otherwise
// apply its outdated language later. With no source nothing counts as pending, and applyFont
// returns without a change.
template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::waitThenApplyFont(LanguageNumber language, bool setFont) {
    auto pending = [] {
        auto* source = LocalizeTextSource();
        return source && source->PendingLoads() > 0;
    };
    if (waiting_) engine::stopRoutine(fontWait_);
    waiting_ = false;
    if (!pending()) {
        applyFont(language, setFont);
        return;
    }
    // The routine runs on the game object, so it holds a Ref and checks it before touching the
    // component.
    engine::Ref<Self> self(static_cast<Self*>(this));
    waiting_ = true;
    fontWait_ = engine::startRoutine(gameObject(), pTween::While(pending, nullptr, [self, language, setFont](float) {
        if (auto* s = self.get()) {
            s->waiting_ = false;
            s->applyFont(language, setFont);
        }
    }));
}

template <class Self, class TextT>
void LocalizeTextBase<Self, TextT>::applyFont(LanguageNumber language, bool setFont) {
    auto* t = TextInst.get();
    auto* source = LocalizeTextSource();
    if (!t || !source) return;
    // Here the font stays, and the language that owns it decides which material set is used. A
    // font the source assigns to no language is left as it is.
    if (!setFont) {
        if (TMFontIndex < 0) return;
        auto owner = source->FontLanguage(t->font);
        if (!owner) return;
        language = *owner;
    }
    const LocalizeFontMaterials* fm = source->FontMaterials(language);
    if (!fm) {
        engine::logError("LocalizeText: language ", language, " has no font");
        return;
    }
    if (setFont) t->font = fm->FontAsset;
    // An index outside the set keeps the current material: with three materials, 0 to 2 are
    // applied, while -1 and 3 change nothing.
    if (TMFontIndex >= 0 && TMFontIndex < static_cast<int>(fm->Materials.size()))
        t->material = fm->Materials[static_cast<size_t>(TMFontIndex)];
}

// The member bodies live in this source file, so a further component and renderer pair needs its
// own line here to link.
template class LocalizeTextBase<LocalizeTMText, engine::ui::Text>;
template class LocalizeTextBase<LocalizeTMTextMesh, engine::TextRenderer>;

// Data-described templates find the components by these strings, so renaming one breaks the
// content that uses it.
void RegisterLocalizeTextComponents() {
    engine::ComponentTypes::add<LocalizeTMText>("LocalizeTMText");
    engine::ComponentTypes::add<LocalizeTMTextMesh>("LocalizeTMTextMesh");
}
