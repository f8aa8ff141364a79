// The settings popup and the pages it leads to, the terms of a first run and the rating request, on
// their real templates over the menu fixture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/title_scene_entry.hpp"
#include "data/constant.hpp"
#include "engine/platform/link_opener.hpp"
#include "engine/platform/note_board.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/sound_manager.hpp"
#include "meta/menus/ui_help_panel.hpp"
#include "meta/saveload/ui_save_load_panel.hpp"
#include "meta/settings/ui_cs_panel.hpp"
#include "meta/settings/ui_language_panel.hpp"
#include "meta/settings/ui_rating_panel.hpp"
#include "meta/settings/ui_setting_panel.hpp"
#include "meta/settings/ui_terms_panel.hpp"
#include "meta_fixture.hpp"
#include "services/reminders/local_push_manager.hpp"
#include "services/web_api/network_helper.hpp"
#include "stage/hud/ui_game_main_panel.hpp"

namespace {

using metatest::Menu;

// Builds a template by its library name and returns the wanted component of its root object. The
// result is null when the template can't be instantiated, so the fixtures assert it before use.
template <class T>
T* Make(const char* name) {
    auto* object = engine::content::Library::shared().instantiate(name);
    return object ? object->getComponent<T>() : nullptr;
}

// A null reference counts as not shown, so a missing icon fails an expectation instead of crashing
// the test.
bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeSelf();
}

// Builds the settings popup with the pages it leads to and swaps the reminder store and the
// browser for recorders, so that tests can press real buttons and then count what was scheduled or
// opened.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        settings = Make<UISettingPanel>("meta/settings_popup");
        language = Make<UILanguagePanel>("meta/settings_language_popup");
        support = Make<UICSPanel>("meta/settings_cs_popup");
        help = Make<UIHelpPanel>("meta/help_popup");
        ASSERT_TRUE(settings && language && support && help);
        // Each popup comes from its own template, so the links between them are set by hand here,
        // before a test presses a button that leads from one to another.
        settings->TheUILanguagePanel = language;
        settings->TheUICSPanel = support;
        settings->TheUIHelpPanel = help;
        saveLoad = Make<UISaveLoadPanel>("meta/save_load_popup");
        ASSERT_TRUE(saveLoad);
        m.meta->TheUISettingPanel = settings;
        m.meta->TheUISaveLoadPanel = saveLoad;
        // The push manager is handed a raw pointer while the fixture keeps ownership, so the
        // pointer has to be taken back before the fixture goes.
        notifications = std::make_unique<engine::NotificationsStandIn>(m.root / "notifications.json");
        LocalPushManager::UseForTests(notifications.get(), [] { return int64_t(1'800'000'000'000); });
        // The callback records the address and reports success. It captures this fixture, while
        // the opener is shared by the whole process, so it must not outlive the test.
        engine::LinkOpener::shared().setBrowserForTests([this](const std::string& url) {
            browsed.push_back(url);
            return true;
        });
        m.frame();
    }
    void TearDown() override {
        LocalPushManager::UseForTests(nullptr, nullptr);
        engine::LinkOpener::shared().setBrowserForTests(nullptr);
    }
    std::size_t scheduled() const { return notifications->scheduled().size(); }
    void open() {
        OpenSettingPopup();
        m.frame();
    }
    // Writes straight into the player's record and touches no popup; a test sets the id first and
    // opens the settings afterwards.
    void setMuid(const std::string& muid) { m.player()->RecordsForTests().ThePackedUserPersonalData->SetMUID(muid); }
    // Returns the grid's children in child order, which the language test matches index by index
    // with the keyword list.
    std::vector<engine::GameObject*> languageButtons() {
        std::vector<engine::GameObject*> out;
        auto* grid = language->TheGridLayoutGroup->gameObject();
        for (std::size_t i = 0; i < grid->childCount(); ++i) out.push_back(grid->child(i));
        return out;
    }
    // Looks a button up by its object name: the keyword "ja" finds the child "Language_ja".
    engine::GameObject* languageButton(const std::string& keyword) {
        return language->TheGridLayoutGroup->gameObject()->find("Language_" + keyword);
    }

    Menu m;
    // The fixture deletes none of these popups; the pointers only refer to components of
    // instantiated objects.
    UISettingPanel* settings = nullptr;
    UILanguagePanel* language = nullptr;
    UICSPanel* support = nullptr;
    UIHelpPanel* help = nullptr;
    UISaveLoadPanel* saveLoad = nullptr;
    std::unique_ptr<engine::NotificationsStandIn> notifications;
    std::vector<std::string> browsed;
};

// The cases lie on both sides of the cut: 16 characters lose their last six, exactly ten stay
// whole, three are not padded, and an empty id leaves the bare label with its trailing space.
TEST_F(Settings, TheIdLineShowsTenCharactersOrTheWholeShorterIdInSettingsAndSupport) {
    const struct {
        const char* muid;
        const char* line;
    } cases[] = {{"0123456789abcdef", "User ID : 0123456789"},
                 {"0123456789", "User ID : 0123456789"},
                 {"abc", "User ID : abc"},
                 {"", "User ID : "}};
    // Both popups are closed at the end of a round, so the next id has to appear through a new
    // opening and can't be left over from the last one.
    for (const auto& c : cases) {
        setMuid(c.muid);
        open();
        EXPECT_EQ(settings->UserIDText->text, c.line) << c.muid;
        settings->CSBtn->onClick.invoke();
        EXPECT_TRUE(support->gameObject()->activeSelf());
        EXPECT_EQ(support->UserIDText->text, c.line) << c.muid;
        support->CloseBtn->onClick.invoke();
        settings->CloseBtn->onClick.invoke();
        EXPECT_FALSE(settings->gameObject()->activeSelf());
    }
    EXPECT_EQ(settings->VersionText->text, "android ver " + m.player()->GetAppFullVersion());
}

TEST_F(Settings, SwitchesShowTheStoredValuesAndWriteThemAtOnce) {
    // Stored before opening, because the test is about the popup taking its switches from the
    // player's data.
    m.player()->SetIsSFX(true);
    m.player()->SetIsAlarm(true);
    open();
    EXPECT_TRUE(settings->SFXToggle->isOn());
    // Index 0 of the icon pair is the picture for on, index 1 the one for off.
    EXPECT_TRUE(Shown(settings->SFXIconOnOff[0]));
    EXPECT_TRUE(settings->AlarmToggle->isOn());

    settings->SFXToggle->setIsOn(false);
    EXPECT_FALSE(m.player()->IsSFX());
    EXPECT_FALSE(SoundManager::Instance()->EnableSFX());
    EXPECT_TRUE(Shown(settings->SFXIconOnOff[1]));
    // Off and on again in one visit: cancelled at once, then the week scheduled anew (not twice).
    settings->AlarmToggle->setIsOn(false);
    EXPECT_FALSE(m.player()->IsAlarm());
    EXPECT_TRUE(Shown(settings->AlarmIconOnOff[1]));
    EXPECT_EQ(scheduled(), 0u);
    settings->AlarmToggle->setIsOn(true);
    EXPECT_TRUE(m.player()->IsAlarm());
    // Equality matters here: a schedule that was added twice would hold double the reminder count
    // and still pass a mere check for some entries.
    EXPECT_EQ(scheduled(), std::size_t(LocalPushManager::kReminderCount));
}

// The stored value changes while the popup is closed with its switch off, so the next opening has
// to move the switch from off to on, and that change must bring the reminders back.
TEST_F(Settings, OpeningWithRemindersStoredOnWhileTheSwitchWasLastOffSchedulesThemAgain) {
    open();
    settings->AlarmToggle->setIsOn(false);
    settings->CloseBtn->onClick.invoke();
    EXPECT_EQ(scheduled(), 0u);
    m.player()->SetIsAlarm(true);  // switched on elsewhere
    open();
    EXPECT_TRUE(settings->AlarmToggle->isOn());
    EXPECT_TRUE(Shown(settings->AlarmIconOnOff[0]));
    EXPECT_EQ(scheduled(), std::size_t(LocalPushManager::kReminderCount));
    // Opening again with nothing changed leaves the schedule alone.
    notifications->cancelAll();
    // The schedule was emptied by hand just before, so even one reminder set again by this opening
    // would show as a count above zero. With the full schedule left in place, a needless renewal
    // could go unseen.
    settings->CloseBtn->onClick.invoke();
    open();
    EXPECT_EQ(scheduled(), 0u);
}

TEST_F(Settings, ButtonsLeadToHelpLinksAndTheCloud) {
    open();
    settings->HelpBtn->onClick.invoke();
    EXPECT_TRUE(help->gameObject()->activeSelf());
    EXPECT_FALSE(settings->gameObject()->activeSelf());
    help->CloseBtn->onClick.invoke();
    EXPECT_TRUE(settings->gameObject()->activeSelf());

    settings->TermsBtn->onClick.invoke();
    // Asserted, not expected, because the next lines read the first element.
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0], Constant::URL_Terms());
    EXPECT_NE(browsed[0].find("/mobile/privacypolicyEN.html"), std::string::npos);
    // The rating popup (opened by the stage-clear screen) over the settings.
    auto* rating = Make<UIRatingPanel>("meta/settings_rating_popup");
    m.reg->TheUIRatingPanel = rating;
    ActivateAndOpen(rating);
    EXPECT_TRUE(rating->gameObject()->activeSelf());
    EXPECT_EQ(UIPopup::TopPopup(), rating);
    // The store's page is a store link: a note, not the browser.
    rating->YesBtn->onClick.invoke();
    // Still one entry, the terms page from before: the store link has not reached the browser
    // callback.
    EXPECT_EQ(browsed.size(), 1u);
    // The note is optional and is dereferenced on the next line, so the test has to stop here if
    // there is none.
    ASSERT_TRUE(engine::NoteBoard::shared().current());
    EXPECT_EQ(engine::NoteBoard::shared().current()->text, "Store page: " + Constant::URL_RatingGameAndroid());
    EXPECT_TRUE(settings->gameObject()->activeSelf());

    // Save and load open the cloud popup over the settings, waiting under their titles.
    for (auto [btn, title] : {std::pair{settings->SaveBtn.get(), "SETTING_08"}, {settings->LoadBtn.get(), "SETTING_10"}}) {
        btn->onClick.invoke();
        EXPECT_EQ(UIPopup::TopPopup(), saveLoad);
        EXPECT_EQ(saveLoad->CurrentState(), UISaveLoadPanel::State::Waiting);
        // The title key is what tells the two buttons apart, since both open the same popup in the
        // same state.
        EXPECT_EQ(saveLoad->textTitle->Key, title);
        saveLoad->Close();
        EXPECT_TRUE(settings->gameObject()->activeSelf());
    }
}

// Opening twice guards against buttons being added on each visit: an opening that appended without
// clearing would leave 28 instead of 14.
TEST_F(Settings, TheLanguagePopupHasFourteenButtonsInTheirOwnLanguageAfterTwoOpens) {
    open();
    for (int visit = 0; visit < 2; ++visit) {
        settings->LanguageBtn->onClick.invoke();
        m.frame(3);
        EXPECT_TRUE(language->gameObject()->activeSelf());
        language->CloseBtn->onClick.invoke();
    }
    const auto& languages = LocalizationKeywordMapper::LanguageByKeyword();
    const auto buttons = languageButtons();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(buttons.size(), languages.size());
    ASSERT_EQ(buttons.size(), 14u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Button order follows the keyword list, so entry i gives the language that button i must
        // show.
        const LanguageNumber lang = languages[i].second;
        auto* loc = buttons[i]->getComponentInChildren<LocalizeTMText>(true);
        ASSERT_TRUE(loc);
        EXPECT_TRUE(loc->IsForceLanguage);
        EXPECT_EQ(loc->ForceLanguage, lang);
        auto* text = loc->gameObject()->getComponent<engine::ui::Text>();
        std::string error;
        // The expected name is resolved directly for that language, without going through the
        // button, so the comparison doesn't depend on the player's current language.
        const auto own = ResolveLocalizedText(UILanguagePanel::kLanguageNameKey, lang, {}, &error);
        ASSERT_TRUE(own) << error;
        EXPECT_EQ(text->text, *own) << languages[i].first;
        EXPECT_EQ(text->font, LocalizeTextSource()->FontMaterials(lang)->FontAsset) << languages[i].first;
        names.push_back(text->text);
    }
    // Every name differs: no language shows another's name.
    std::sort(names.begin(), names.end());
    // std::unique drops equal neighbours, which is why the names are sorted first. It returns the
    // old end only if nothing was dropped; the vector keeps its size, so comparing with end()
    // holds.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST_F(Settings, ChoosingTheCurrentLanguageStoresAndRedrawsNothingAnotherReResolvesEveryText) {
    open();
    settings->LanguageBtn->onClick.invoke();
    m.frame(3);
    auto* title = settings->gameObject()->find("Window/TitleBar/Title")->getComponent<engine::ui::Text>();
    ASSERT_EQ(title->text, "Settings");
    // A marker that no translation would give: if any redraw resolved the title again, the marker
    // would be overwritten.
    title->text = "untouched";
    const std::string stored = m.settings->getString("LASTLANGUAGE");
    languageButton("en")->getComponent<engine::ui::Button>()->onClick.invoke();
    EXPECT_EQ(title->text, "untouched");
    EXPECT_EQ(m.settings->getString("LASTLANGUAGE"), stored);

    languageButton("ja")->getComponent<engine::ui::Button>()->onClick.invoke();
    m.frame(2);
    EXPECT_EQ(m.settings->getString("LASTLANGUAGE"), "ja");
    EXPECT_EQ(title->text, "設定");
    // The font has to change along with the text, since it is chosen per language too.
    EXPECT_EQ(title->font, LocalizeTextSource()->FontMaterials(LocalizationKeywordMapper::Language("ja").value())->FontAsset);
    // The names keep their own languages; the popup stays open.
    auto* english = languageButton("en")->getComponentInChildren<engine::ui::Text>(true);
    EXPECT_EQ(english->text, "English");
    EXPECT_TRUE(language->gameObject()->activeSelf());
}

// Opens the terms popup over the menu with the stage start replaced by a recorder, so accepting
// can be followed up to the stage number without loading a stage.
class Terms : public ::testing::Test {
protected:
    void SetUp() override {
        terms = Make<UITermsPanel>("meta/settings_terms_popup");
        ASSERT_TRUE(terms);
        m.reg->TheUITermsPanel = terms;
        // Keeps every requested stage number in order, so a start that happens twice shows as a
        // second element.
        m.sceneFlow.startStage = [this](int i) { started.push_back(i); };
        m.frame();
        terms->gameObject()->setActive(true);
        terms->Open();
        m.frame();
    }
    // Counts the level reports waiting in the local request queue, not what a server received. A
    // missing queue, item or address is skipped, so an untouched record gives zero.
    std::size_t reports() const {
        std::size_t n = 0;
        const auto& queue = UserData::Instance()->LocalOnlyRecordsForTests().TheWebAPIRequestQueue;
        if (queue && queue->TheQueue)
            for (const auto& item : *queue->TheQueue)
                if (item && item->URL && *item->URL == NetworkHelper::API_LevelSet) ++n;
        return n;
    }
    // A log entry that does not exist reads as 0, the same as a first run not yet reported.
    int64_t firstRunFlag() const {
        return UserData::Instance()->FindLogQuantity(Constant::InventoryItemLogID_SendFirstUserStage0).value_or(0);
    }

    Menu m;
    UITermsPanel* terms = nullptr;
    std::vector<int> started;
};

// All cases share one popup, so each opening must also reset what the last case left: the first
// ends with a count of 1, yet the second must end at 0 after on and off. In the third, switching
// off what is already off must not take the count to -2.
TEST_F(Terms, ToggleSequencesCloseOnlyWhenBothAgreementsAreOn) {
    // Each step: which agreement (1 or 2) and its new state; then the count and whether the popup is open.
    const struct {
        const char* name;
        std::vector<std::pair<int, bool>> steps;
        int count;
        bool open;
    } cases[] = {
        {"first only", {{1, true}}, 1, true},
        {"first on and off", {{1, true}, {1, false}}, 0, true},
        {"off below zero", {{1, false}, {2, false}}, 0, true},
        {"on, off, then both", {{1, true}, {1, false}, {1, true}, {2, true}}, 2, false},
        {"second then first", {{2, true}, {1, true}}, 2, false},
    };
    for (const auto& c : cases) {
        terms->gameObject()->setActive(true);
        terms->Open();
        // The steps run in the listed order, and the popup may close on the last one, when the
        // second agreement goes on.
        for (auto [which, on] : c.steps) (which == 1 ? terms->Yes1Toggle : terms->Yes2Toggle)->setIsOn(on);
        EXPECT_EQ(terms->_checkedCount, c.count) << c.name;
        EXPECT_EQ(terms->gameObject()->activeSelf(), c.open) << c.name;
    }
}

TEST_F(Terms, TheBackKeyBeforeBothAreOnDoesNothing) {
    terms->Yes1Toggle->setIsOn(true);
    m.seconds(0.6f);  // past the opening's input block
    // Makes sure input is no longer blocked; otherwise the key would be swallowed and the test
    // would pass without trying the popup at all.
    ASSERT_EQ(ApplicationManager::Instance()->PreventEmptyCount(), 0);
    engine::Engine::get().input().pushKey(engine::Key::Back);
    m.frame(2);
    EXPECT_TRUE(terms->gameObject()->activeSelf());
    EXPECT_EQ(UIPopup::TopPopup(), terms);
    EXPECT_EQ(firstRunFlag(), 0);
    EXPECT_EQ(reports(), 0u);
}

TEST_F(Terms, AcceptingReportsTheFirstRunOnceAndStartsStageZeroOnTheNextFrame) {
    terms->Yes1Toggle->setIsOn(true);
    terms->Yes2Toggle->setIsOn(true);
    EXPECT_FALSE(terms->gameObject()->activeSelf());
    EXPECT_EQ(firstRunFlag(), 1);
    EXPECT_TRUE(m.player()->IsDirtyUserData);
    EXPECT_EQ(reports(), 1u);
    // The popup has closed and the report is queued, but the stage must not start within the same
    // call; it takes the frame below.
    EXPECT_TRUE(started.empty());
    m.frame();
    EXPECT_EQ(started, std::vector<int>{0});
    EXPECT_EQ(SceneStateManager::Instance()->TheState, SceneState::Game);
    // A later close (the back key reaching it again) repeats nothing.
    EXPECT_TRUE(terms->Close());
    // Gives a wrongly repeated start, which would come a frame after the close, time to show up.
    m.frame(2);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(started, std::vector<int>{0});
}

// The height is measured twice, in English and in Korean, because a new language brings another
// text and font and the scrolled content has to follow.
TEST_F(Terms, TheAgreementsAreAsTallAsTheirTextInTheTextsFont) {
    auto* text = terms->Agreement2TexLoc->gameObject()->getComponent<engine::ui::Text>();
    auto fits = [&] {
        // Both the text's own rectangle and the content around it must be 10 taller than the
        // preferred height; the value is returned so two languages can be compared.
        const float height = text->preferredHeight() + 10;
        EXPECT_FLOAT_EQ(engine::ui::rectOf(text->gameObject())->sizeDelta.y, height);
        EXPECT_FLOAT_EQ(terms->Agreement2ContentRTTrans->sizeDelta.y, height);
        return height;
    };
    // An empty text would let the height checks pass without proving anything.
    ASSERT_FALSE(text->text.empty());
    const float english = fits();
    m.player()->SetLastLanguage(LocalizationKeywordMapper::Language("ko").value());
    m.frame(2);
    EXPECT_EQ(text->font, LocalizeTextSource()->FontMaterials(LocalizationKeywordMapper::Language("ko").value())->FontAsset);
    // Checks the fit again in the new language and also that the height really moved, so a size
    // left over from English can't pass.
    EXPECT_NE(fits(), english);
}

TEST(Rating, YesClosesAndOpensTheStorePageLaterOnlyCloses) {
    Menu m;
    auto* rating = Make<UIRatingPanel>("meta/settings_rating_popup");
    ASSERT_TRUE(rating);
    for (bool yes : {false, true}) {
        rating->gameObject()->setActive(true);
        rating->Open();
        // The note board is shared by all tests in the process, so an old note would make the
        // closing round look as if it had opened the store page.
        engine::NoteBoard::shared().step(60);  // no note left from before
        (yes ? rating->YesBtn : rating->CloseBtn)->onClick.invoke();
        EXPECT_FALSE(rating->gameObject()->activeSelf());
        // A note is there exactly when yes was pressed: none in the first round, one in the
        // second.
        EXPECT_EQ(engine::NoteBoard::shared().current().has_value(), yes);
    }
}

// The counter is tried both visible and hidden beforehand. A popup that simply showed it on
// closing would pass the first round and fail the second.
TEST(Rating, TheGoldCounterHidesWhileItIsOpenAndComesBackAsItWas) {
    Menu m;
    auto* rating = Make<UIRatingPanel>("meta/settings_rating_popup");
    // A bare display with nothing but the gold canvas set is enough here; it is registered with
    // the stage below, before the popup opens.
    auto* display = engine::GameObject::create("Display")->addComponent<UIGameMainPanel>();
    auto* gold = engine::GameObject::create("GoldBtnCanvas");
    display->GoldBtnCanvas = gold->addComponent<engine::ui::Canvas>();
    m.stage->TheUIGameMainPanel = display;
    for (bool shown : {true, false}) {
        gold->setActive(shown);
        rating->gameObject()->setActive(true);
        rating->Open();
        EXPECT_FALSE(gold->activeSelf());
        rating->CloseBtn->onClick.invoke();
        EXPECT_EQ(gold->activeSelf(), shown);
    }
}

}  // namespace
