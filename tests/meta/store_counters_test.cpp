// Every counter of gold and stars follows the player store by itself: a change made through the store
// shows on the menu, the display and the result screen without anyone refreshing them.
#include <gtest/gtest.h>

#include <string>

#include "data/tables/game_setting_data.hpp"
#include "meta_fixture.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/results/ui_game_result_success_panel.hpp"
#include "stage/stage_components.hpp"

namespace {

using metatest::Menu;

// The menu, a bare display panel and the result screen live under one canvas and read the same
// player store. Nothing between a case's action and its checks refreshes a counter or runs a
// frame, so a counter that waited for either would fail here.
TEST(StoreCounters, GoldAndStarsChangedInTheStoreShowOnEveryCounter) {
    Menu m;
    ASSERT_NE(m.menu, nullptr);
    RegisterStageComponents();
    auto* canvas = m.menu->gameObject()->parent();
    auto* resultObject = engine::content::Library::shared().instantiate("stage/ResultSuccess", canvas);
    ASSERT_NE(resultObject, nullptr);
    auto* result = resultObject->getComponent<UIGameResultSuccessPanel>();
    ASSERT_NE(result, nullptr);
    resultObject->setActive(true);  // shown once, as after a cleared stage
    auto* hudObject = engine::ui::createUi("Display", canvas)->gameObject();
    auto* hud = hudObject->addComponent<UIGameMainPanel>();
    // The panel is added in code to an empty object, so its gold text has to be wired by hand
    // before the first frame runs.
    hud->GoldText = engine::ui::createUi("Gold", hudObject)->gameObject()->addComponent<engine::ui::Text>();
    // The gold counter is the scene's, not the menu template's.
    m.menu->GoldQuantityText =
        engine::ui::createUi("Gold", m.menu->gameObject())->gameObject()->addComponent<engine::ui::Text>();
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();

    const int require = DataManager::Instance()->RawGameSettingDataCollection.DataSingle->MainReward_StarRequireCount;
    // The trade case takes away one star less than the requirement and expects the button to go.
    // With a requirement of 1 it would take nothing, and the one star left would still be enough.
    ASSERT_GT(require, 1);
    UserData* u = m.player();
    // The star cases build on this zero. Gold needs no such start, because the first case sets it
    // outright.
    ASSERT_TRUE(u->SetCurrencyQuantity(1, 0));
    struct Case {
        const char* change;
        std::function<void()> act;
        int64_t gold, stars;
    };
    // The cases run in order on one store, so each expects what the earlier ones left: 1234 - 34 =
    // 1200, then + 55 = 1255. With a requirement of 30 the stars go 0, 30, 30 - 29 = 1, then 32.
    const Case cases[] = {
        {"gold set", [u] { u->SetCurrencyQuantity(0, 1234); }, 1234, 0},
        {"gold spent", [u] { u->SpendGold(34); }, 1200, 0},
        {"gold added", [u] { u->AddGold(55); }, 1255, 0},
        {"stars earned to the requirement", [u, require] { u->AddStars(require); }, 1255, require},
        {"stars traded", [u, require] { u->AddStars(-(require - 1)); }, 1255, 1},
        {"stars set", [u, require] { u->SetCurrencyQuantity(1, require + 2); }, 1255, require + 2},
    };
    for (const Case& c : cases) {
        c.act();
        const std::string stars = std::to_string(c.stars) + "/" + std::to_string(require);
        const bool enough = c.stars >= require;
        EXPECT_EQ(m.menu->GoldQuantityText->text, std::to_string(c.gold)) << c.change;
        EXPECT_EQ(hud->GoldText->text, std::to_string(c.gold)) << c.change;
        EXPECT_EQ(m.menu->StarQuantityText->text, std::to_string(c.stars)) << c.change;
        for (auto* bar : {&m.menu->StarRewardTexts, &result->StarRewardTexts})
            for (auto& t : *bar) EXPECT_EQ(t->text, stars) << c.change;
        // Stars above the requirement must not overfill the bar: 32 of 30 is held at 1, while 1 of
        // 30 gives about 0.033.
        const float fill = std::min(1.0f, float(c.stars) / float(require));
        EXPECT_NEAR(m.menu->StarRewardBarSlider->value(), fill, 1e-5) << c.change;
        EXPECT_NEAR(result->StarRewardBarSlider->value(), fill, 1e-5) << c.change;
        EXPECT_EQ(m.menu->CurrencyStarRewardBtn->gameObject()->activeSelf(), enough) << c.change;
        EXPECT_EQ(result->CurrencyStarRewardBtn->gameObject()->activeSelf(), enough) << c.change;
    }

    // A gain that flies shows when its first icon lands, with its label.
    u->AddGold(100, GoldArrival::ByFlyOut);
    // The store already holds 1355 here, but the text waits. The direct call below stands for the
    // landing icon and brings it up to date.
    EXPECT_EQ(m.menu->GoldQuantityText->text, "1255");
    m.menu->OnChangeCurrencyGold();
    EXPECT_EQ(m.menu->GoldQuantityText->text, "1355");
}

}  // namespace
