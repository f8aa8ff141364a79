// The main menu's rules: the one-time layout per screen, the fly-out counts and pumps, the stage
// buttons around the record count and the star-reward bar.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "data/user_reward_item.hpp"
#include "engine/platform/note_board.hpp"

#include "meta/menus/ui_platform_note.hpp"
#include "meta/menus/ui_stage_select.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "meta_fixture.hpp"

namespace {

using metatest::Menu;

// One screen shape and the layout expected for it: the first three numbers go into
// MainMenuLayout::Compute, the others are compared with its result. In the squeezed row the
// numbers agree with each other: a banner of 200 is 110 more than 90, 1280 - 110 = 1170 for the
// root, and 920 - 110 = 810 for the board.
struct LayoutCase {
    const char* name;
    int width, height;
    float banner;
    float factor, top, bottom;
    float gameRootHeight;  // < 0: not squeezed
    // Compared only when a root height is expected; in the other rows the 1 is a filler that no
    // check reads.
    float boardScaleY;
};

class MainMenuLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// The tablet rows differ only in the banner, and the list top moves by exactly its height: 330
// without one, 330 + 31 = 361 with it. The phone rows keep 512 whatever the banner. The banner of
// exactly 90 pins the limit as inclusive, still without a squeeze. The names become part of the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Screens, MainMenuLayoutTable,
    ::testing::Values(
        LayoutCase{"Phone916", 720, 1280, 50, 1, 512, 146, -1, 1},
        LayoutCase{"TallPhone", 1080, 2340, 27, 1, 512, 146, -1, 1},
        LayoutCase{"Tablet43", 1536, 2048, 31, 0.75f, 361, 150, -1, 1},
        LayoutCase{"AdFreeTablet", 1536, 2048, 0, 0.75f, 330, 150, -1, 1},
        LayoutCase{"BannerExactly90", 720, 1280, 90, 1, 512, 146, -1, 1},
        LayoutCase{"TallBannerSqueezesTheBoard", 720, 1280, 200, 1, 512, 146, 1170, 810.0f / 920}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MainMenuLayoutTable, ListFrameGameRootAndSqueeze) {
    const auto& c = GetParam();
    const auto l = MainMenuLayout::Compute(c.width, c.height, c.banner);
    EXPECT_FLOAT_EQ(l.scaleFactorForBanner, c.factor);
    EXPECT_FLOAT_EQ(l.listTop, c.top);
    EXPECT_FLOAT_EQ(l.listBottom, c.bottom);
    EXPECT_EQ(l.listLeft, 0);
    EXPECT_EQ(l.listRight, 0);
    // Both directions matter: a missing squeeze would otherwise skip the checks below unnoticed,
    // and an unexpected one would be compared with -1. The board scale is read under the same
    // condition, so the two values must be set together.
    ASSERT_EQ(l.gameRootHeight.has_value(), c.gameRootHeight >= 0);
    if (l.gameRootHeight) {
        EXPECT_FLOAT_EQ(*l.gameRootHeight, c.gameRootHeight);
        EXPECT_FLOAT_EQ(*l.boardScaleY, c.boardScaleY);
    }
}

// A banner that loads later lays the menu out again: an ad removal bought meanwhile takes the
// banner's room and the ad-removal button away.
TEST(MainMenuLayout, ABannerLoadedLaterLaysTheMenuOutAgain) {
    Menu m;
    m.menu->gameObject()->setActive(true);
    m.seconds(10);  // laid out, the first banner loaded
    ASSERT_GT(m.menu->bannerHeight, 0);
    ASSERT_TRUE(m.menu->RemoveADBtn->gameObject()->activeSelf());
    // Writes the purchase straight into the player's log, past any shop code, so nothing tells the
    // menu that it happened.
    m.player()->SetLogQuantity(Constant::InventoryItemLogID_RemoveADS, 1);
    m.frame();
    EXPECT_TRUE(m.menu->RemoveADBtn->gameObject()->activeSelf());  // nothing asked for a layout yet
    // Asking for a banner again is what leads to the new layout; the wait gives the answer time to
    // arrive and be applied.
    AdsManager::Instance().RequestBanner();
    m.seconds(10);
    EXPECT_FLOAT_EQ(m.menu->bannerHeight, 0);
    EXPECT_FALSE(m.menu->RemoveADBtn->gameObject()->activeSelf());
}

TEST(MainMenuFlyOut, CountsByKind) {
    struct Case {
        bool item, gold;
        int quantity, icons;
    };
    // The count is not proportional to the quantity. Gold has steps: 100 and 250 both give 5
    // icons, 1000 and 5000 both give 10. Items stay at a single icon for 3 pieces and reach 7 for
    // 20. A reward that is neither gives 3 icons for 3.
    for (const Case& c : {Case{true, false, 1, 1}, Case{true, false, 3, 1}, Case{true, false, 20, 7},
                          Case{false, true, 100, 5}, Case{false, true, 250, 5}, Case{false, true, 1000, 10},
                          Case{false, true, 5000, 10}, Case{false, false, 3, 3}})
        EXPECT_EQ(RewardFlyOutCount(c.item, c.gold, c.quantity), c.icons)
            << (c.item ? "item " : c.gold ? "gold " : "other ") << c.quantity;
}

TEST(MainMenuFlyOut, IconsLeaveOneIntervalApartAndGoldLandingShowsTheLabelOnce) {
    Menu m;
    ASSERT_NE(m.menu, nullptr);
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();
    const int64_t before = m.player()->Gold();
    // The balance grows at once; ByFlyOut leaves the visible counter behind until an icon lands.
    // The amount here must match info.Quantity below, which decides how many icons fly.
    m.player()->AddGold(250, GoldArrival::ByFlyOut);
    UserRewardInfo info;
    info.InventoryItem = *GoldEntry();
    info.Quantity = 250;
    m.menu->DirectorUserRewardInfo(info);
    m.seconds(0.5f);
    ASSERT_EQ(m.launches.size(), 5u);
    for (size_t i = 1; i < m.launches.size(); ++i) {
        const double gap = double(m.launches[i].frame - m.launches[i - 1].frame) * Menu::kDt;
        // A launch can only happen on a frame, so a gap is a whole number of frames and may miss
        // the interval by up to one frame.
        EXPECT_NEAR(gap, UIMainMenuPanel::kFlyOutInterval, Menu::kDt) << i;
    }
    // The first icon to land catches the counter up; the others only pop it.
    EXPECT_EQ(m.player()->Gold(), before + 250);
    // The fixture's launcher records the launches, so the landings are played by hand here, all
    // five of them, to show that the later ones log no error either.
    for (auto& l : m.launches) l.onArrive();
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

// The real pooled icons, not the counting launcher: they rise first, fly to the counter and the
// counter catches up only when the first one lands.
TEST(MainMenuFlyOut, PooledIconsFlyToTheCounterWhichCatchesUpOnTheFirstLanding) {
    Menu m;
    GameRewardIconLauncher pooledIcons;
    // Puts the game's own launcher in place of the recording one, so the icons come from the
    // registry's pool and land by themselves as frames pass.
    Upward<RewardIconLauncher>::Install(&pooledIcons);
    // The counter lives in the main scene, not in the menu's template.
    m.menu->GoldQuantityText = engine::ui::createUi("Gold", m.menu->gameObject())->gameObject()->addComponent<engine::ui::Text>();
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();
    // Taken before the gold is added, so that the comparison in mid-flight can tell a label that
    // waited from one that was already updated.
    const std::string shown = m.menu->GoldQuantityText->text;
    m.player()->AddGold(1000, GoldArrival::ByFlyOut);
    UserRewardInfo info;
    info.InventoryItem = *GoldEntry();
    info.Quantity = 1000;
    info.FromPos = {0, -3, 0};
    info.TargetPos = {-2, 5.5f, 0};
    m.menu->DirectorUserRewardInfo(info);
    m.seconds(0.4f);
    auto* pool = m.reg->UserRewardPool.get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->inUseCount(), 10u);  // 1,000 gold: the most icons
    // Starts well below FromPos, so any active icon replaces it; if no icon is active, the height
    // check below fails.
    float highest = -10;
    bool coinShown = false;
    for (size_t i = 0; i < m.reg->UserRewardRoot->childCount(); ++i) {
        auto* icon = m.reg->UserRewardRoot->child(i);
        // Inactive children are not in flight, and their positions must not count towards the
        // highest icon.
        if (!icon->activeSelf()) continue;
        highest = std::max(highest, icon->transform().position().y);
        auto* coin = icon->find("Currency");
        coinShown |= coin && coin->activeSelf();
    }
    // The start is at y = -3, so some icon has to be above -2.5 after 0.4 seconds.
    EXPECT_GT(highest, info.FromPos.y + 0.5f);  // launched upwards
    EXPECT_TRUE(coinShown);
    EXPECT_EQ(m.menu->GoldQuantityText->text, shown);  // still in the air
    // The longest flight is waited for in full after the 0.4 seconds already played, so even the
    // last icon to leave has landed and gone back to the pool.
    m.seconds(UserRewardItem::kMaxFlightSeconds);
    EXPECT_EQ(pool->inUseCount(), 0u);
    EXPECT_EQ(m.menu->GoldQuantityText->text, std::to_string(m.player()->Gold()));
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
}

TEST(MainMenuFlyOut, WithoutAnIconPoolTheRewardLandsAtOnce) {
    Menu m;
    GameRewardIconLauncher pooledIcons;
    Upward<RewardIconLauncher>::Install(&pooledIcons);
    // Removes the pool but keeps the pooled launcher installed, which leaves it nothing to take
    // icons from. The counter must still catch up, or the label would stay behind the real
    // balance.
    m.reg->UserRewardPool.pool.reset();
    m.menu->GoldQuantityText = engine::ui::createUi("Gold", m.menu->gameObject())->gameObject()->addComponent<engine::ui::Text>();
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();
    m.player()->AddGold(100, GoldArrival::ByFlyOut);
    UserRewardInfo info;
    info.InventoryItem = *GoldEntry();
    info.Quantity = 100;
    m.menu->DirectorUserRewardInfo(info);
    m.frame();
    EXPECT_EQ(m.menu->GoldQuantityText->text, std::to_string(m.player()->Gold()));
    EXPECT_FALSE(m.errors.empty());  // the missing pool is logged
}

TEST(MainMenuFlyOut, TwoPumpsStartAtMostTwoEntriesPerFrameOneWithoutTheMenu) {
    Menu m;
    std::vector<uint64_t> started;
    // Notes the frame in which each queued entry is handed over, which is what shows how many
    // pumps are running.
    m.sceneFlow.reward = [&](const UserRewardInfo&) {
        started.push_back(engine::Engine::get().frame());
    };
    m.menu->gameObject()->setActive(true);
    m.frame();
    for (int i = 0; i < 5; ++i) m.menu->DoUserRewardDirector(UserRewardInfo{});
    EXPECT_TRUE(started.empty());  // nothing shows at once
    // Five entries at two per frame need three frames: 2, 2, then 1. That is why the fifth starts
    // one frame after the third.
    m.frame(3);
    ASSERT_EQ(started.size(), 5u);
    EXPECT_EQ(started[0], started[1]);
    EXPECT_EQ(started[2], started[3]);
    EXPECT_EQ(started[4], started[2] + 1);

    started.clear();
    m.menu->gameObject()->setActive(false);  // the menu's pump stops with it
    for (int i = 0; i < 2; ++i) m.menu->DoUserRewardDirector(UserRewardInfo{});
    // With one pump left, two entries take two frames. The queue still drains while the menu is
    // hidden, so rewards queued then are not held back until it returns.
    m.frame(2);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], started[0] + 1);
}

TEST(StageButtons, StateAroundTheRecordCount) {
    for (int records : {0, 1, 7}) {
        // With no records there is no cleared stage, and records - 1 would be the index -1.
        // Indices count from 0, so the record count is itself the index of the current stage: with
        // 7 records, 6 is cleared, 7 current and 8 locked.
        if (records > 0) { EXPECT_EQ(StageButtonStateFor(records - 1, records), StageButtonState::Cleared); }
        EXPECT_EQ(StageButtonStateFor(records, records), StageButtonState::Current);
        EXPECT_EQ(StageButtonStateFor(records + 1, records), StageButtonState::Locked);
    }
}

TEST(StageButtons, RowShowsRankStarsLockAndClickPlaysThatStage) {
    Menu m;
    m.clearStages(3, 2);
    (*m.player()->RecordsForTests().ThePackedUserStageInfo)[1].value().SetClearRank(3);
    // A null second argument means there is no old cell to reuse, so a new one is built.
    auto* cell = m.menu->GetCellView(0, nullptr);
    ASSERT_NE(cell, nullptr);
    auto* row = cell->getComponent<UIStageSelectCellViewItemPanel>();
    ASSERT_EQ(row->TheUIStageSelectItemPanels.size(), 5u);
    // Three stages are cleared with rank 2 and the second is then raised to 3. The fourth is
    // current and the fifth locked, neither with a star.
    const int ranks[] = {2, 3, 2, 0, 0};
    for (int i = 0; i < 5; ++i) {
        auto* b = row->TheUIStageSelectItemPanels[size_t(i)].get();
        EXPECT_EQ(b->StageDataIndex(), i);
        EXPECT_EQ(b->StageText->text, std::to_string(i + 1));
        // Index 3 is the current stage: no stars yet, but open to play, so the lock begins at
        // index 4.
        const bool locked = i > 3;
        EXPECT_EQ(b->LockIconImage->gameObject()->activeSelf(), locked) << i;
        EXPECT_EQ(b->SelectBtn->interactable, !locked) << i;
        int lit = 0;
        for (auto& star : b->StageRankStars) lit += star->enabled() ? 1 : 0;
        EXPECT_EQ(lit, ranks[i]) << i;
    }
    EXPECT_EQ(row->TheUIStageSelectItemPanels[3]->BGImage->sprite, m.meta->StageSelectProgressSprite);

    std::vector<int> started;
    m.sceneFlow.startStage = [&](int stage) { started.push_back(stage); };
    row->TheUIStageSelectItemPanels[2]->SelectBtn->onClick.invoke();
    row->TheUIStageSelectItemPanels[4]->SelectBtn->onClick.invoke();  // locked: nothing
    m.frame(2);
    // Stays 2 although the locked button was pressed last: that press must neither start a stage
    // nor overwrite the last played one.
    EXPECT_EQ(m.player()->RecordsForTests().ThePackedUserPersonalData->LastPlayedStageIndex(), 2);
    EXPECT_EQ(started, std::vector<int>{2});
}

// The list reuses a row for another row in the same frame (a reload, then the jump to the last
// played row): the button keeps the look of its last stage only.
TEST(StageButtons, ARecycledButtonTakesTheLookOfItsLastStage) {
    struct Case {
        int firstRow, lastRow;
        const char* state;
    };
    // Seven stages cleared: stage index 7 (row 1, third button) is the current one.
    for (const Case& c : {Case{0, 1, "Select"}, Case{1, 0, "EvenSelect"}}) {
        Menu m;
        m.clearStages(7, 2);
        m.menu->gameObject()->setActive(true);
        m.frame();
        auto* cell = m.menu->GetCellView(c.firstRow, nullptr);
        ASSERT_NE(cell, nullptr);
        // Hands the first cell back for reuse and expects the same object. No frame passes between
        // the two calls, so the animator gets both requests before it can act on the first.
        ASSERT_EQ(m.menu->GetCellView(c.lastRow, cell), cell);
        m.frame(3);
        auto* button = cell->getComponent<UIStageSelectCellViewItemPanel>()->TheUIStageSelectItemPanels[2].get();
        EXPECT_TRUE(button->BGAnimator->currentState(0).is(c.state)) << "row " << c.firstRow << " then " << c.lastRow;
    }
}

TEST(StageButtons, ListRowsDropATrailingPartialGroupAndAFarRecordShowsTheLastRow) {
    Menu m;
    auto& rows = DataManager::Instance()->RawStageDataCollection.DataArray;
    ASSERT_TRUE(rows.has_value());
    // Three stages past the last full row of five.
    ASSERT_GE(rows->size(), 13u);
    // Cuts the partial group and two more stages, which leaves three in the last group whatever
    // the size was. With 13 rows: 13 - 3 - 2 = 8, one full row of five and three stages over.
    rows->resize(rows->size() - rows->size() % 5 - 2);
    // Run again because the menu was created before the table was shortened.
    m.menu->OnCreate();
    EXPECT_EQ(m.menu->GetNumberOfCells(), int(rows->size()) / 5);
    // An index far past the table, as a record from a longer stage list would have; the jump must
    // stop at the last row.
    m.player()->RecordsForTests().ThePackedUserPersonalData->SetLastPlayedStageIndex(int(rows->size()) + 400);
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame(2);
    const auto& visible = m.menu->StageListView->visibleCells();
    ASSERT_FALSE(visible.empty());
    // The visible cells are ordered by row number, so the last entry is the lowest row on screen.
    EXPECT_EQ(visible.rbegin()->first, m.menu->GetNumberOfCells() - 1);
}

// PNG bytes of a w x h picture, as the banner server would send them.
std::string PngBytes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
    // The memory stream cannot grow, so the encoded picture has to fit into this buffer; otherwise
    // the save fails and the check reports it. The few pixels asked for here need far less.
    std::string bytes(8192, '\0');
    SDL_RWops* rw = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    EXPECT_EQ(IMG_SavePNG_RW(s, rw, 0), 0) << IMG_GetError();
    // The stream position after saving is the PNG's length. It has to be read before the close,
    // and the zeros behind it cut off.
    bytes.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return bytes;
}

TEST(StageListBanner, TheBannerRowShowsTheDownloadedPictureElseThePlaceholder) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: not downloaded yet
        bool picture, logged;
    };
    // An error page saved in place of a picture is a fault worth logging, while a file that has
    // not arrived yet is a normal state and stays silent. Both show the placeholder.
    const Case cases[] = {{"downloaded", PngBytes(8, 2), true, false},
                          {"broken bytes", std::string("<html>502 Bad Gateway</html>"), false, true},
                          {"not downloaded", std::nullopt, false, false}};
    for (const Case& c : cases) {
        Menu m;
        LumeoBannerData banner;
        banner.adimgurl = std::string("http://banners.example/") + c.name + ".png";
        banner.adlink = "https://example.com/game";
        if (c.file) {
            std::filesystem::create_directories(banner.TextureFile().parent_path());
            // The temporary stream closes at the end of this statement, so all bytes are in the
            // file before the menu looks for it.
            std::ofstream(banner.TextureFile(), std::ios::binary) << *c.file;
        }
        // Set before Open, since the row's height is settled when the list reloads.
        BannerManager::Instance()->internalBanner = std::vector<LumeoBannerData>{banner};
        m.menu->gameObject()->setActive(true);
        m.menu->Open();
        m.frame();  // the list reloads on the next frame
        // A house banner makes the row tall even without a promotion banner.
        EXPECT_FLOAT_EQ(m.menu->GetCellViewSize(m.menu->BannerRow()),
                        UIMainMenuPanel::kBannerRowScale * m.menu->ItemPrefabHeight()) << c.name;
        auto* cell = m.menu->GetCellView(m.menu->BannerRow(), nullptr);
        ASSERT_NE(cell, nullptr);
        auto* row = cell->getComponent<UIStageSelectCellViewItemPanel>();
        ASSERT_TRUE(row->bannerRoot->activeSelf()) << c.name;
        EXPECT_EQ(row->AdLink(), "https://example.com/game") << c.name;
        auto* image = row->bannerImage.get();
        ASSERT_EQ(image->showsPicture(), c.picture) << c.name;
        // The size of the generated picture, which shows that the texture is the downloaded one
        // and not the placeholder.
        if (c.picture) { EXPECT_EQ(image->texture->size(), engine::Vec2(8, 2)); }
        EXPECT_EQ(image->placeholder, "meta/banner_placeholder") << c.name;
        EXPECT_EQ(!m.errors.empty(), c.logged) << c.name;
        // Another row is not the banner row: no banner there.
        auto* other = m.menu->GetCellView(m.menu->BannerRow() + 1, nullptr);
        EXPECT_FALSE(other->getComponent<UIStageSelectCellViewItemPanel>()->bannerRoot->activeSelf()) << c.name;
        // The manager is shared beyond this menu, so the banner is taken out again before the next
        // case.
        BannerManager::Instance()->internalBanner.reset();
    }
}

TEST(StageListBanner, ABannerArrivingDuringTheVisitWaitsForTheNextReload) {
    Menu m;
    m.menu->gameObject()->setActive(true);
    m.menu->Open();
    m.frame();
    LumeoBannerData banner;
    banner.adimgurl = "http://banners.example/late.png";
    BannerManager::Instance()->internalBanner = std::vector<LumeoBannerData>{banner};
    // Sized without a banner, so none shows in it (it would cover the next row).
    EXPECT_FLOAT_EQ(m.menu->GetCellViewSize(m.menu->BannerRow()), m.menu->ItemPrefabHeight());
    auto* cell = m.menu->GetCellView(m.menu->BannerRow(), nullptr);
    EXPECT_FALSE(cell->getComponent<UIStageSelectCellViewItemPanel>()->bannerRoot->activeSelf());
    // Opening again reloads the list, and from then on the row's height and its banner agree
    // again.
    m.menu->Open();
    m.frame();
    EXPECT_GT(m.menu->GetCellViewSize(m.menu->BannerRow()), m.menu->ItemPrefabHeight());
    BannerManager::Instance()->internalBanner.reset();
}

TEST(StarRewardBar, FillsAsFloatsAndAZeroRequirementReadsFull) {
    Menu m;
    auto& setting = DataManager::Instance()->RawGameSettingDataCollection.DataSingle;
    ASSERT_TRUE(setting.has_value());
    // A reference to the player's own star entry, so each case changes the held amount in place,
    // without the menu being told; hence the explicit update below.
    auto& stars = m.player()->InventoryListForTests(UnifiedInventoryItemType::Currency)[1]->Quantity;
    struct Case {
        int64_t held;
        int required;
        float fill;
        bool button;
    };
    // 3 of 10 must give 0.3, where whole-number division would give 0. 12 of 10 stops at 1 instead
    // of running over. 0 of 0 would divide by zero and has to read as full, with the reward ready
    // to take.
    for (const Case& c : {Case{3, 10, 0.3f, false}, Case{12, 10, 1, true}, Case{0, 0, 1, true}}) {
        stars = c.held;
        setting->MainReward_StarRequireCount = c.required;
        m.menu->UpdateCurrencyStar();
        EXPECT_NEAR(m.menu->StarRewardBarSlider->value(), c.fill, 1e-5) << c.held << "/" << c.required;
        EXPECT_EQ(m.menu->StarRewardTexts[0]->text, std::to_string(c.held) + "/" + std::to_string(c.required));
        EXPECT_EQ(m.menu->CurrencyStarRewardBtn->gameObject()->activeSelf(), c.button);
        // The button and its off image take turns: exactly one of them shows in each case.
        EXPECT_EQ(m.menu->CurrencyStarRewardOffImage->gameObject()->activeSelf(), !c.button);
    }
}

// Share takes one of the three release lines in the player's language; without one it shares nothing
// and says so once.
TEST(MainMenuShare, ShareUsesAReleaseLineElseLogsOnceAndSharesNothing) {
    struct Case {
        const char* name;
        bool dropKeys, dropLanguage, shared;
    };
    for (const Case& c : {Case{"whole table", false, false, true}, Case{"keys missing", true, false, false},
                          Case{"language missing", false, true, false}}) {
        Menu m;
        std::vector<std::string> warnings;  // the share's own; a missing sound device warns too
        // Installed after the menu is built, so warnings from its setup are not counted.
        engine::setLogSink([&](engine::LogLevel l, std::string_view text) {
            if (l == engine::LogLevel::Warning && text.find("share") != std::string_view::npos)
                warnings.emplace_back(text);
        });
        // The loaded table itself is edited below, so each case relies on its own Menu to bring
        // the full table back.
        auto& dict = *DataManager::Instance()->RawLocalizationDataCollection.LocalizationDataDict;
        const auto lang = static_cast<SystemLanguage>(m.player()->LastLanguage());
        std::vector<std::string> lines;
        for (const auto& key : UIMainMenuPanel::kShareLocKeys()) {
            auto it = dict.find(key);
            ASSERT_NE(it, dict.end()) << key;
            if (c.dropKeys) {
                // Drops the whole entry, while the branch below keeps the key and removes just the
                // player's language: two different lookups that can fail.
                dict.erase(it);
            } else if (c.dropLanguage) {
                it->second->Text->erase(lang);
            } else {
                lines.push_back(*it->second->Text->at(lang));
            }
        }
        auto& notes = engine::NoteBoard::shared();
        notes.step(3600);  // an earlier note fades
        m.menu->ShareBtn->onClick.invoke();
        if (c.shared) {
            ASSERT_TRUE(notes.current()) << c.name;
            const std::string& note = notes.current()->text;
            // Any of the three lines will do, as the test does not fix which one is picked.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return note == "Shared: " + l; }))
                << note;
            EXPECT_TRUE(warnings.empty()) << c.name;
        } else {
            EXPECT_FALSE(notes.current()) << c.name << ": " << notes.current()->text;
            // One warning for the whole share, although all three lines are missing.
            EXPECT_EQ(warnings.size(), 1u) << c.name;
        }
    }
}

// What the share and the store page leave on the desktop: the newest note, fading, then nothing.
TEST(PlatformNote, ShowsTheNewestNoteFadingOutThenNothing) {
    Menu m;
    auto* object = engine::content::Library::shared().instantiate("meta/platform_note");
    ASSERT_NE(object, nullptr);
    auto* note = object->getComponent<UIPlatformNote>();
    auto& board = engine::NoteBoard::shared();
    board.step(3600);  // an earlier note fades
    m.frame();
    EXPECT_FALSE(note->Plate->activeSelf());
    board.show("Store page: market://x", 1.0);
    // Shown before the first note has run out, so it must replace that note and not queue behind
    // it.
    board.show("Shared: Brick Volley", 1.0);
    m.frame();
    ASSERT_TRUE(note->Plate->activeSelf());
    EXPECT_EQ(note->Text->text, "Shared: Brick Volley");
    EXPECT_FLOAT_EQ(note->Group->alpha, 1);
    // A quarter of the one-second note is left and the alpha is half, which fits a fade over the
    // last half second: 0.25 / 0.5 = 0.5.
    board.step(0.75);
    m.frame();
    EXPECT_NEAR(note->Group->alpha, 0.5f, 1e-4);
    // Brings the total to 1.25 seconds, past the note's end, so the plate itself must go and not
    // just turn transparent.
    board.step(0.5);
    m.frame();
    EXPECT_FALSE(note->Plate->activeSelf());
}

}  // namespace
