/*
 * Drives LocalizeTMText and LocalizeTMTextMesh from a small table in memory. The fixture installs
 * FakeSource as the text source before any label exists, and labels are built inactive, given
 * their fields and then activated, which triggers their first refresh. A test then changes the
 * player's language, the pending loads or the key, refreshes or broadcasts, and reads text, font
 * and material back from the component. Error lines caught by the log sink show whether a failure
 * was reported. Engine, source and sink are all global, so each test sets them up and takes them
 * down again.
 */
#include "foundation/localize_text.hpp"
#include "foundation/upward.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/graphic.hpp"

namespace {

constexpr LanguageNumber kEn = 10, kJa = 22, kKo = 23, kDe = 9;

// A small table, two fonts and a pending-load count the test turns.
class FakeSource : public ILocalizeTextSource {
public:
    // The gaps in this table differ on purpose. ONLY_EN has entries that are present but empty,
    // which leads to the English text, while NO_KOREAN has no entry at all for the other
    // languages, which is a failure that gets logged.
    std::map<std::string, std::map<LanguageNumber, std::string>> table{
        {"HELLO", {{kEn, "Hello"}, {kJa, "こんにちは"}, {kKo, "안녕"}, {kDe, "Hallo"}}},
        {"ONLY_EN", {{kEn, "Only English"}, {kJa, ""}, {kKo, ""}, {kDe, ""}}},
        {"SCORE", {{kEn, "{0}/{1}"}, {kJa, "{0}/{1}"}, {kKo, "{0}/{1}"}, {kDe, "{0}/{1}"}}},
        {"NO_KOREAN", {{kEn, "No Korean"}}},
    };
    LanguageNumber player = kEn;
    int pending = 0;
    // FontMaterials hands out pointers into this map. A std::map keeps its elements in place when
    // others are added, so those pointers stay good until their own entry is erased.
    std::map<LanguageNumber, LocalizeFontMaterials> fonts;

    FakeSource() {
        // Only the first element spells out std::pair. The list takes its element type from it,
        // and the plain braces after it could not supply one.
        for (auto [language, font] : {std::pair{kEn, "EnFont"}, {kJa, "JaFont"}, {kKo, "KoFont"}, {kDe, "LatinFont"}}) {
            LocalizeFontMaterials m;
            m.FontAsset = font;
            // Only slots 0 and 3 get a name, and these are the two non-negative TMFontIndex values
            // the tests use.
            m.Materials[0] = std::string(font) + " Shadow";
            m.Materials[3] = std::string(font) + " Shadow4";
            fonts[language] = m;
        }
    }
    // A missing key and a missing language both answer nullopt, but an empty entry is returned as
    // a value. The caller has to tell these apart, as only the empty one falls back to English.
    std::optional<std::string> EntryText(const std::string& key, LanguageNumber language) override {
        auto it = table.find(key);
        if (it == table.end()) return std::nullopt;
        auto t = it->second.find(language);
        if (t == it->second.end()) return std::nullopt;
        return t->second;
    }
    LanguageNumber DefaultLanguage() override { return player; }
    const LocalizeFontMaterials* FontMaterials(LanguageNumber language) override {
        auto it = fonts.find(language);
        return it == fonts.end() ? nullptr : &it->second;
    }
    // Looks the font up in reverse, so that a label without a key can find the language, and with
    // it the materials, that its current font belongs to. A font outside the table, such as
    // "Body", gives nullopt.
    std::optional<LanguageNumber> FontLanguage(const std::string& font) override {
        for (const auto& [language, m] : fonts)
            if (m.FontAsset == font) return language;
        return std::nullopt;
    }
    int PendingLoads() override { return pending; }
};

class LocalizeTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        // The source must be in place before any label is activated, because activation already
        // asks for text.
        Upward<ILocalizeTextSource>::Install(&source);
        // The sink keeps only errors, so tests can compare errors.size() with an exact number
        // without counting other log lines.
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        engine::Engine::get().runFrame();
    }
    void TearDown() override {
        // The engine goes first, while the source and the sink can still be reached by anything
        // its objects do on their way out. Both belong to the fixture but are registered globally,
        // so they must be unregistered before the fixture is destroyed.
        engine::Engine::reset();
        Upward<ILocalizeTextSource>::Install(nullptr);
        engine::setLogSink(nullptr);
    }
    // Plain pointers that own nothing. They are valid only while the engine keeps the object, so
    // after engine::destroy they may be compared but not followed.
    struct Label {
        engine::GameObject* object;
        engine::ui::Text* text;
        LocalizeTMText* loc;
    };
    // A text with its localizer, made inactive so fields are set before the first refresh.
    Label make(const std::string& key, int fontIndex = -1, engine::GameObject* parent = nullptr) {
        auto* go = engine::GameObject::create("Label", parent);
        go->setActive(false);
        auto* text = go->addComponent<engine::ui::Text>();
        // A known starting text, so a test can tell a localizer that wrote nothing from one that
        // wrote an empty text.
        text->text = "designer placeholder";
        auto* loc = go->addComponent<LocalizeTMText>();
        loc->Key = key;
        loc->TMFontIndex = fontIndex;
        // The refresh happens inside this call, which is why tests can read the text without
        // running a frame.
        go->setActive(true);
        return {go, text, loc};
    }
    void frame() {
        engine::Engine::get().runFrame();
    }

    FakeSource source;
    std::vector<std::string> errors;
};

TEST_F(LocalizeTextTest, ShowsThePlayersLanguageInItsFontAndStyle) {
    source.player = kJa;
    // Index 3 selects Materials[3] of the Japanese entry, which the source's constructor filled
    // with "JaFont Shadow4".
    Label l = make("HELLO", 3);
    EXPECT_EQ(l.text->text, "こんにちは");
    EXPECT_EQ(l.text->font, "JaFont");
    EXPECT_EQ(l.text->material, "JaFont Shadow4");
    EXPECT_TRUE(errors.empty());
}

TEST_F(LocalizeTextTest, AnEmptyTextFallsBackToEnglishInTheLanguagesFont) {
    source.player = kJa;
    Label l = make("ONLY_EN");
    EXPECT_EQ(l.text->text, "Only English");
    EXPECT_EQ(l.text->font, "JaFont");
}

TEST_F(LocalizeTextTest, AForcedLanguageWinsOverThePlayers) {
    // The label is built by hand instead of with make(), because the forced language has to be set
    // before activation and make() activates the object itself.
    for (LanguageNumber player : {kEn, kJa, kDe}) {
        source.player = player;
        auto* go = engine::GameObject::create("Button");
        go->setActive(false);
        auto* text = go->addComponent<engine::ui::Text>();
        auto* loc = go->addComponent<LocalizeTMText>();
        loc->Key = "HELLO";
        loc->IsForceLanguage = true;
        loc->ForceLanguage = kKo;
        go->setActive(true);
        EXPECT_EQ(text->text, "안녕") << player;
        EXPECT_EQ(text->font, "KoFont") << player;
    }
}

TEST_F(LocalizeTextTest, FormatValuesFillThePlaceholders) {
    Label l = make("");
    l.loc->ForceKeyChangeWithFormat("SCORE", {3, 5});
    EXPECT_EQ(l.text->text, "3/5");
    l.loc->ForceKeyChange("HELLO");  // clears the values
    EXPECT_TRUE(l.loc->_paramValues.empty());
    EXPECT_EQ(l.text->text, "Hello");
}

struct FailureCase {
    const char* name;
    const char* key;
    std::vector<FormatArg> values;
    const char* logged;
};

// Joins the fixture with a parameter, so each failure row gets a fresh engine, source and error
// list.
class LocalizeTextFailures : public LocalizeTextTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LocalizeTextFailures, WriteNothingAndLogWithThePlayersFont) {
    const FailureCase& c = GetParam();
    source.player = kDe;
    Label l = make("");
    l.loc->IsForceLanguage = true;  // the failure falls back to the player's font, not the forced one
    l.loc->ForceLanguage = kKo;
    // The player's language is German and the forced one Korean, and NO_KOREAN has neither. The
    // logged number 23 therefore proves that the forced language was looked up, while the font
    // checked below is the player's. SCORE needs two values for {0}/{1} but gets one.
    l.loc->ForceKeyChangeWithFormat(c.key, c.values);
    EXPECT_EQ(l.text->text, "");
    EXPECT_EQ(l.text->font, "LatinFont");
    // Exactly one line: a failure must not be reported again by a second refresh. The assertion
    // also guards errors[0] below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    LocalizeText, LocalizeTextFailures,
    testing::Values(FailureCase{"missing_key", "NOPE", {}, "key NOPE has no text"},
                    FailureCase{"missing_language", "NO_KOREAN", {}, "has no text for language 23"},
                    FailureCase{"format_mismatch", "SCORE", {3}, "the text uses {1} but has 1 values"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizeTextTest, ALanguageChangeReachesInactiveTextsWhenTheyOpen) {
    auto* popup = engine::GameObject::create("Popup");
    Label open = make("HELLO");
    Label inPopup = make("HELLO", -1, popup);
    popup->setActive(false);
    source.player = kDe;
    // The broadcast refreshes active labels only. The one in the closed popup keeps "Hello" until
    // activation refreshes it, so it never shows the old language while open.
    LocalizeTMText::LocalizeChanged();
    EXPECT_EQ(open.text->text, "Hallo");
    EXPECT_EQ(inPopup.text->text, "Hello");
    popup->setActive(true);
    EXPECT_EQ(inPopup.text->text, "Hallo");
    EXPECT_EQ(inPopup.text->font, "LatinFont");
}

TEST_F(LocalizeTextTest, TextShowsAtOnceAndGetsItsFontWhenLoadsAreDone) {
    source.pending = 2;
    source.player = kKo;
    Label l = make("HELLO", 0);
    EXPECT_EQ(l.text->text, "안녕");
    // "Body" is the font the component starts with. The text does not wait for loads, but the font
    // does.
    EXPECT_EQ(l.text->font, "Body");
    frame();
    EXPECT_EQ(l.text->font, "Body");
    // Nothing tells the label that the loads are done. It notices on the next frame, so font and
    // material change only after frame() runs.
    source.pending = 0;
    frame();
    EXPECT_EQ(l.text->font, "KoFont");
    EXPECT_EQ(l.text->material, "KoFont Shadow");
}

TEST_F(LocalizeTextTest, WithoutAKeyOnlyTheStyleOfTheCurrentFontIsSet) {
    Label l = make("", 3);
    EXPECT_EQ(l.text->text, "designer placeholder");
    EXPECT_EQ(l.text->material, "");  // "Body" is none of the languages' fonts
    // The player's language is still English here, so getting the Korean material shows that the
    // style follows the font already on the text and not the language.
    l.text->font = "KoFont";
    l.loc->OnLanguageChange();
    EXPECT_EQ(l.text->font, "KoFont");
    EXPECT_EQ(l.text->material, "KoFont Shadow4");
    EXPECT_EQ(l.text->text, "designer placeholder");
}

TEST_F(LocalizeTextTest, TheListHoldsExactlyTheLiveTextsInOrder) {
    // Measured first so that the checks hold whatever the list already contains. New labels are
    // expected right behind that many entries.
    const size_t before = LocalizeTMText::LocalizeTextList().size();
    Label a = make("HELLO");
    Label b = make("HELLO");
    auto list = LocalizeTMText::LocalizeTextList();
    ASSERT_EQ(list.size(), before + 2);
    EXPECT_EQ(list[before], a.loc);
    EXPECT_EQ(list[before + 1], b.loc);
    engine::destroy(a.object);
    frame();
    // The list was copied into a local variable, so it has to be fetched again after the destroy
    // and the frame. The old copy would still hold the pointer to the dead label.
    list = LocalizeTMText::LocalizeTextList();
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(list[before], b.loc);
}

TEST_F(LocalizeTextTest, WorldSpaceTextsFollowTheirOwnBroadcast) {
    auto* go = engine::GameObject::create("Number");
    go->setActive(false);
    auto* text = go->addComponent<engine::TextRenderer>();
    go->addComponent<LocalizeTMTextMesh>()->Key = "HELLO";
    go->setActive(true);
    EXPECT_EQ(text->text, "Hello");
    source.player = kJa;
    // The two classes broadcast separately. This call must leave the world-space text alone, and
    // the one for LocalizeTMTextMesh then changes it.
    LocalizeTMText::LocalizeChanged();
    EXPECT_EQ(text->text, "Hello");
    LocalizeTMTextMesh::LocalizeChanged();
    EXPECT_EQ(text->text, "こんにちは");
    EXPECT_EQ(text->font, "JaFont");
}

TEST_F(LocalizeTextTest, GetLocalizeTextLogsAndAnswersEmptyOnFailure) {
    source.player = kKo;
    EXPECT_EQ(LocalizeTMText::GetLocalizeText("HELLO"), "안녕");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(LocalizeTMText::GetLocalizeText("NO_KOREAN"), "");
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
