// The smaller popups of a play, each built from its real template: the paged help, the stage preview,
// the pause popup's confirmation, and the aiming tutorial with the touch pad under the board.
#include <gtest/gtest.h>

#include "app/scene_instance_manager.hpp"
#include "engine/core/time.hpp"
#include "stage/popups/ui_game_help_panels.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/popups/ui_game_preview_panel.hpp"
#include "stage/stage_scene_instances.hpp"
#include "stage_fixture.hpp"

using namespace stagetest;

namespace {

template <class T>
T* opened(const char* name) {
    T* p = fromTemplate<T>(name);
    if (!p) return nullptr;
    p->gameObject()->setActive(true);
    p->Open();
    return p;
}

// The one page shown; -1 for none, -2 for several.
int shownPage(const std::vector<engine::Ref<engine::GameObject>>& pages) {
    int shown = -1;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        if (pages[i] && pages[i]->activeSelf()) shown = shown == -1 ? i : -2;
    return shown;
}

void seconds(Play& p, float s) {
    for (int i = 0; i < static_cast<int>(s / Play::kDt) + 1; ++i)
        p.frame();
}

}  // namespace

// Each press turns the page; the press past `EndIndex` closes. Pages past the four laid out show none.
TEST(ItemHelp, PagesUpToTheEndIndexThenCloses) {
    struct Case {
        int endIndex;
        std::vector<int> pages;  // the page shown before each press
    };
    const Case cases[] = {{3, {0, 1, 2, 3}}, {5, {0, 1, 2, 3, -1, -1}}, {0, {0}}};
    for (const Case& c : cases) {
        Play p;
        auto* help = fromTemplate<UIGameItemHelpPanel>("stage/TutoItemHelp");
        ASSERT_NE(help, nullptr);
        ASSERT_EQ(help->ContentRoots.size(), 4u);
        help->EndIndex = c.endIndex;
        help->gameObject()->setActive(true);
        help->Open();
        for (size_t i = 0; i < c.pages.size(); ++i) {
            ASSERT_TRUE(help->gameObject()->activeSelf()) << c.endIndex << " press " << i;
            EXPECT_EQ(shownPage(help->ContentRoots), c.pages[i]) << c.endIndex << " press " << i;
            help->OnClickNextBtn();
        }
        EXPECT_FALSE(help->gameObject()->activeSelf()) << c.endIndex;
        EXPECT_EQ(UIPopup::TopPopup(), nullptr);
    }
}

TEST(Preview, ImageShapeByBigType) {
    using S = UIGamePreviewPanel::PreviewShape;
    struct Case {
        int type;
        S shape;
    };
    // Tens: width, units: height, as on the board; the image grows right and up from its cell.
    const Case cases[] = {
        {11, {true, {64, 64}, {0.5f, 0.5f}, {0, 0}}},
        {12, {false, {64, 128}, {0, 0}, {-32, -32}}},
        {21, {false, {128, 64}, {0, 0}, {-32, -32}}},
        {22, {false, {128, 128}, {0, 0}, {-32, -32}}},
        {33, {false, {192, 192}, {0, 0}, {-32, -32}}},
        {10, {true, {64, 64}, {0.5f, 0.5f}, {0, 0}}},  // no height: the template's own cell
        {0, {true, {64, 64}, {0.5f, 0.5f}, {0, 0}}},
    };
    for (const Case& c : cases) {
        const S s = UIGamePreviewPanel::ShapeOf(c.type);
        EXPECT_EQ(s.keep, c.shape.keep) << c.type;
        if (s.keep) continue;
        EXPECT_EQ(s.size.x, c.shape.size.x) << c.type;
        EXPECT_EQ(s.size.y, c.shape.size.y) << c.type;
        EXPECT_EQ(s.pivot.x, c.shape.pivot.x) << c.type;
        EXPECT_EQ(s.pivot.y, c.shape.pivot.y) << c.type;
        EXPECT_EQ(s.shift.x, c.shape.shift.x) << c.type;
        EXPECT_EQ(s.shift.y, c.shape.shift.y) << c.type;
    }
}

// A map laid out in the real popup: cells of 64, the content as tall as the rows past five (never
// negative for a short map), large bricks drawn from their cell's lower-left corner over the cells
// they cover on the board.
TEST(Preview, LaysOutTheMapInCellsAndShortMapsKeepAPositiveHeight) {
    for (int rows : {3, 8}) {
        Play p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        auto* preview = fromTemplate<UIGamePreviewPanel>("stage/StagePreview");
        ASSERT_NE(preview, nullptr);
        preview->gameObject()->setActive(true);
        StageMapData map;
        auto& grid = map.TheBlockDatas.emplace(11, rows);
        grid.at(0, 0).emplace().DataID = codec::Text("BLK001");
        grid.at(2, 1).emplace().DataID = codec::Text("BLK003");  // one wide, two tall (big type 12)
        grid.at(4, 1).emplace().DataID = codec::Text("BLK002");  // two wide, one tall (big type 21)
        // Only maps with a large brick are previewed when their stage starts.
        StageMapData plain;
        plain.TheBlockDatas.emplace(11, rows).at(0, 0).emplace().DataID = codec::Text("BLK001");
        EXPECT_TRUE(UIGamePreviewPanel::HasLargeBrick(map));
        EXPECT_FALSE(UIGamePreviewPanel::HasLargeBrick(plain));
        preview->OpenPreview(map);
        auto* content = preview->PreviewContentRTTrans.get();
        const float extra = static_cast<float>(std::max(0, rows - 5));
        EXPECT_EQ(content->sizeDelta.y, extra * 64) << rows;
        ASSERT_EQ(content->gameObject()->childCount(), 3u) << rows;
        struct Want {
            float x, y, w, h;
        };
        const Want want[] = {{-249.6f, -288 - extra * 32, -1, -1},
                             {2 * 64 - 249.6f - 32, 64 - 288 - extra * 32 - 32, 64, 128},
                             {4 * 64 - 249.6f - 32, 64 - 288 - extra * 32 - 32, 128, 64}};
        for (size_t i = 0; i < std::size(want); ++i) {
            engine::GameObject* o = content->gameObject()->child(i);
            auto* rt = o->getComponent<engine::ui::RectTransform>();
            EXPECT_NEAR(rt->anchoredPosition.x, want[i].x, 1e-3) << rows << " " << i;
            EXPECT_NEAR(rt->anchoredPosition.y, want[i].y, 1e-3) << rows << " " << i;
            if (want[i].w < 0) continue;
            auto* img = o->child(0)->getComponent<engine::ui::RectTransform>();
            EXPECT_EQ(img->sizeDelta.x, want[i].w) << rows << " " << i;
            EXPECT_EQ(img->sizeDelta.y, want[i].h) << rows << " " << i;
        }
    }
}

// Closing waits for the board; with the board ready the close button works at once, and once 2.5 s
// have also passed the popup closes by itself.
TEST(Preview, ClosesOnlyOnceTheBoardIsReady) {
    enum class Ready { Never, AtOnce, AfterTheDelay };
    for (Ready ready : {Ready::Never, Ready::AtOnce, Ready::AfterTheDelay}) {
        Play p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        auto* preview = opened<UIGamePreviewPanel>("stage/StagePreview");
        ASSERT_NE(preview, nullptr);
        const int label = static_cast<int>(ready);
        EXPECT_FALSE(preview->Close()) << label;
        EXPECT_FALSE(preview->PreviewCloseBtn->gameObject()->activeInHierarchy()) << label;
        if (ready == Ready::AtOnce) {
            preview->OnAllBlockReady();
            EXPECT_TRUE(preview->gameObject()->activeSelf()) << label;
            EXPECT_TRUE(preview->PreviewCloseBtn->gameObject()->activeInHierarchy()) << label;
        }
        seconds(p, 2.6f);
        EXPECT_EQ(preview->gameObject()->activeSelf(), ready != Ready::AtOnce) << label;
        if (ready == Ready::AfterTheDelay) {
            preview->OnAllBlockReady();
            EXPECT_FALSE(preview->gameObject()->activeSelf()) << label;
        }
        if (ready == Ready::Never) {
            EXPECT_FALSE(preview->Close()) << label;
            EXPECT_TRUE(preview->gameObject()->activeSelf()) << label;
        }
    }
}

// The confirmation over the pause popup: No and the back key leave the pause up and the game still;
// Yes leaves both and puts time back to normal.
TEST(PauseConfirmation, NoAndBackKeepTheGamePausedYesLeaves) {
    enum class Answer { No, BackKey, Yes };
    for (Answer answer : {Answer::No, Answer::BackKey, Answer::Yes}) {
        Play p;
        ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
        auto* host = engine::GameObject::create("SceneInstanceManager");
        host->setActive(false);
        host->addComponent<SceneInstanceManager>();
        auto* play = StageSceneInstances::Instance();
        auto* pause = fromTemplate<UIGamePausePopupPanel>("stage/PausePopup");
        auto* confirm = fromTemplate<UIGameTemplatePopupPanel>("stage/ConfirmPopup");
        ASSERT_NE(pause, nullptr);
        ASSERT_NE(confirm, nullptr);
        play->TheUIGamePausePopupPanel = pause;
        play->TheUIGameTemplatePopupPanel = confirm;
        host->setActive(true);
        engine::Time::setTimeScale(1.5f);
        pause->gameObject()->setActive(true);
        pause->Open();
        pause->OnClickGotoMainBtn();
        ASSERT_TRUE(confirm->gameObject()->activeSelf());
        EXPECT_EQ(confirm->TitleText->Key, "PAUSE_02");
        EXPECT_EQ(confirm->DescText->Key, "EXIT_03");
        EXPECT_EQ(confirm->YesText->Key, "COMMON_01");
        EXPECT_EQ(confirm->NoText->Key, "COMMON_02");
        EXPECT_EQ(UIPopup::TopPopup(), confirm);
        const int label = static_cast<int>(answer);
        switch (answer) {
            case Answer::No:
                confirm->OnClickNoBtn();
                break;
            case Answer::BackKey:
                UIPopup::TopPopup()->Close();
                break;
            case Answer::Yes:
                confirm->OnClickYesBtn();
                break;
        }
        EXPECT_FALSE(confirm->gameObject()->activeSelf()) << label;
        EXPECT_EQ(pause->gameObject()->activeSelf(), answer != Answer::Yes) << label;
        EXPECT_EQ(engine::Time::timeScale(), answer == Answer::Yes ? 1.0f : 0.0f) << label;
        if (answer != Answer::Yes) {
            EXPECT_EQ(UIPopup::TopPopup(), pause) << label;
            pause->Close();
            EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.5f) << label;
        }
        UIPopup::LastPopupStack().clear();
        engine::Time::setTimeScale(1);
    }
}

// The pause popup's sound switch, tapped, stores what it shows, and the next pause shows what was stored.
TEST(PauseSound, TheSwitchStoresWhatItShowsAndTheNextPauseShowsIt) {
    Play p;
    ASSERT_TRUE(p.start(5, {{"BLK001", 2, 6, 900}}));
    auto* pause = opened<UIGamePausePopupPanel>("stage/PausePopup");
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(pause->SFXToggle.get(), nullptr);
    ASSERT_TRUE(UserData::Instance()->IsSFX());
    for (bool on : {false, true}) {
        ASSERT_EQ(pause->SFXToggle->isOn(), !on);
        engine::ui::PointerEventData tap;
        pause->SFXToggle->onPointerClick(tap);
        EXPECT_EQ(UserData::Instance()->IsSFX(), on);
        pause->Close();
        pause->gameObject()->setActive(true);
        pause->Open();
        EXPECT_EQ(pause->SFXToggle->isOn(), on);
    }
    pause->Close();
    UIPopup::LastPopupStack().clear();
}

// The tutorial's guide line follows the sweeping hand; the press hides it and the release closes the
// tutorial. A touch on the pad while the line shows closes it too, but only the pad's first touch.
TEST(IntroHelp, LineFollowsTheHandPressHidesItReleaseCloses) {
    Play p;
    auto* intro = opened<UIGameIntroHelpPanel>("stage/TutoIntroHelp");
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->IndicAnimTrans && intro->IntroLine);
    EXPECT_TRUE(intro->IntroLineShowing());
    EXPECT_EQ(shownPage(intro->ContentRoots), 0);
    intro->IndicAnimTrans->transform().setLocalRotation(-31.0f);
    p.frame();
    EXPECT_FLOAT_EQ(intro->IntroLine->transform().localRotation(), intro->IndicAnimTrans->transform().localRotation());
    intro->OnClickNextBtn({360, 900}, 0);
    EXPECT_FALSE(intro->IntroLineShowing());
    EXPECT_EQ(shownPage(intro->ContentRoots), -1);
    EXPECT_TRUE(intro->gameObject()->activeSelf());
    intro->OnEventPointerUp();
    EXPECT_FALSE(intro->gameObject()->activeSelf());
    EXPECT_EQ(UIPopup::TopPopup(), nullptr);

    auto* padObj = engine::GameObject::create("AimArea");
    auto* pad = padObj->addComponent<UIBallControllerPanel>();
    pad->IntroHelp = intro;
    intro->gameObject()->setActive(true);
    intro->Open();
    engine::ui::PointerEventData touch;
    pad->OnPointerDown(touch);
    EXPECT_TRUE(pad->IsPointerDown());
    EXPECT_FALSE(intro->gameObject()->activeSelf());
    intro->gameObject()->setActive(true);
    intro->Open();
    pad->OnPointerDown(touch);
    EXPECT_TRUE(intro->gameObject()->activeSelf());
    UIPopup::LastPopupStack().clear();
}

// The game previews the whole map on the first play of a stage with a large brick: the board's first
// ready lets the preview close, and it closes by itself 2.5 s after opening. Plain stages open none.
TEST(Preview, OpensOnTheFirstPlayOfAStageWithALargeBrick) {
    for (bool large : {true, false}) {
        Play p;
        auto* preview = fromTemplate<UIGamePreviewPanel>("stage/StagePreview");
        ASSERT_NE(preview, nullptr);
        p.hud->TheUIGamePreviewPanel = preview;
        ASSERT_TRUE(p.start(6, {{large ? "BLK003" : "BLK001", 2, 6, 8}}));
        // Opened while the bricks came in and told of the ready board (a popup never opened knows neither).
        EXPECT_EQ(preview->_isStateAllBallReady, large) << large;
        seconds(p, 2.6f);
        EXPECT_FALSE(preview->gameObject()->activeSelf()) << large;
        EXPECT_EQ(UIPopup::TopPopup(), nullptr) << large;
    }
}
