/*
 * Runs the main menu: the gold and star counters, the shop and offer buttons, the stage list and
 * the fitting of the screen around the ad banner. OnCreate wires buttons, store events and list
 * callbacks; Open refreshes what they show and reloads the list a frame later. Enabling the object
 * starts the reward pump and queues Setup, which does its work once until
 * ForceSetupFromRemoveADItem clears its flag. The sizes come from MainMenuLayout::Compute, which
 * touches no scene object. During play the gold counter and its animator are those of the heads-up
 * display.
 */
#include "meta/menus/ui_main_menu_panel.hpp"

#include <algorithm>

#include "app/application_manager.hpp"
#include "app/scene_instance_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/link_opener.hpp"
#include "foundation/engine_helper.hpp"
#include "foundation/selector.hpp"
#include "foundation/sound_manager.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_stage_select.hpp"
#include "meta/meta_scene_instances.hpp"
#include "meta/offers/ui_remove_ad_panel.hpp"
#include "meta/offers/ui_starter_kit_panel.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/promotion/lumeo_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"

namespace {

constexpr float kDesignHeight = 1280;
constexpr float kBoardDesignHeight = 920;

// The fallback covers both a missing store and an id with no logged quantity, so callers cannot
// tell the two apart.
int64_t logQuantity(std::string_view id, int64_t fallback) {
    if (UserData::IsInstanceNull()) return fallback;
    return UserData::Instance()->FindLogQuantity(id).value_or(fallback);
}

// Ad removal bought, or a subscription still running: the player store's one reading of both.
bool adsRemoved() {
    return !UserData::IsInstanceNull() && UserData::Instance()->IsRemoveAD();
}

template <class T>
void setShown(const engine::Ref<T>& ref, bool on) {
    if (auto* c = ref.get()) c->gameObject()->setActive(on);
}

}  // namespace

// Answers 0 without a record, the same as for the first stage.
int LastPlayedStageIndex() {
    if (UserData::IsInstanceNull()) return 0;
    const auto& personal = UserData::Instance()->ThePackedUserData().ThePackedUserPersonalData;
    return personal ? personal->LastPlayedStageIndex() : 0;
}

// A screen of 1080 by 2400 has ratio 2.22, so the factor is capped at 1 and the list gets its
// fixed margins. At 1536 by 2048 the ratio is 1.33 and the factor 0.75, so the list's top follows
// the banner instead. A width of 0 counts as the reference ratio.
MainMenuLayout MainMenuLayout::Compute(int screenWidth, int screenHeight, float bannerHeight) {
    MainMenuLayout l;
    l.bannerHeight = bannerHeight;
    const float ratio = screenWidth > 0 ? float(screenHeight) / float(screenWidth) : 1.7777778f;
    l.scaleFactorForBanner = std::min(ratio / 1.7777778f, 1.0f);
    if (l.scaleFactorForBanner < 1) {
        l.listTop = bannerHeight + 330;
        l.listBottom = 150;
    } else {
        l.listTop = 512;
        l.listBottom = 146;
    }
    // Only the banner's part above 90 takes room from the game. A banner of 100 gives a = 10, a
    // root height of 1270 and a board scale of 910/920, about 0.989. At 90 or less both values
    // stay unset, which Setup takes as leaving the game canvas alone.
    const float a = bannerHeight - 90;
    if (a > 0) {
        l.gameRootHeight = kDesignHeight - a;
        l.boardScaleY = (kBoardDesignHeight - a) / kBoardDesignHeight;
    }
    return l;
}

// Number of icons to fly, not the amount granted. Items: 1 gives 1, 6 gives 3, 20 is capped at 7.
// Gold: 250 gives 5, 700 gives 7, 1500 is capped at 10. Other kinds fly one icon per unit, and a
// negative quantity none.
int RewardFlyOutCount(bool isGameItem, bool isGold, int quantity) {
    if (isGameItem) return std::clamp(quantity / 2, 1, 7);
    if (isGold) return std::clamp(quantity / 100, 5, 10);
    return std::max(0, quantity);
}

// Null when the scene has no registry or the registry no menu, so callers test the result.
UIMainMenuPanel* UIMainMenuPanel::Instance() {
    auto* meta = MetaSceneInstances::Instance();
    return meta ? meta->TheUIMainMenuPanel.get() : nullptr;
}

// Returned by reference to one static list, so a change made by a caller lasts for the rest of the
// run.
std::vector<std::string>& UIMainMenuPanel::kShareLocKeys() {
    static std::vector<std::string> keys{"RELEASE_01", "RELEASE_02", "RELEASE_03"};
    return keys;
}

void UIMainMenuPanel::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("UIStageSelectItemPanelPrefab", UIStageSelectItemPanelPrefab);
    v.field("StageListView", StageListView);
    v.field("GoldBtnCanvas", GoldBtnCanvas);
    v.field("GoldQuantityText", GoldQuantityText);
    v.field("GoldIconImage", GoldIconImage);
    v.field("ShopBtn", ShopBtn);
    v.field("GoldShopBtn", GoldShopBtn);
    v.field("BallShopBtn", BallShopBtn);
    v.field("SettingBtn", SettingBtn);
    v.field("ADFreeGoldBtn", ADFreeGoldBtn);
    v.field("ShareBtn", ShareBtn);
    v.field("MoregameBtn", MoregameBtn);
    v.field("InfinityModeBtn", InfinityModeBtn);
    v.field("CurrencyStarRewardBtn", CurrencyStarRewardBtn);
    v.field("MyGoldAnimator", MyGoldAnimator);
    v.field("GoldShopBoostRoot", GoldShopBoostRoot);
    v.field("GoldShopBoostText", GoldShopBoostText);
    v.field("CurrencyStarRewardOffImage", CurrencyStarRewardOffImage);
    v.field("StarRewardBarSlider", StarRewardBarSlider);
    v.field("StarRewardTexts", StarRewardTexts);
    v.field("StarQuantityText", StarQuantityText);
    v.field("ExceptMainOverlayFrameImages", ExceptMainOverlayFrameImages);
    v.field("RemoveADBtn", RemoveADBtn);
    v.field("StarterKitBtn", StarterKitBtn);
    v.field("SubscriptionBtn", SubscriptionBtn);
    v.field("StageListRoot", StageListRoot);
    v.field("MainCanvasRect", MainCanvasRect);
    v.field("GameCanvasRoot", GameCanvasRoot);
    v.field("OverlayPopupRoot", OverlayPopupRoot);
    v.field("GameRoot", GameRoot);
    v.field("HeaderTitle", HeaderTitle);
    v.field("HeaderPlate", HeaderPlate);
}

void UIMainMenuPanel::awake() {
    OnCreate();
}

void UIMainMenuPanel::OnCreate() {
    // Tokens remove just the listeners this panel added and leave others on the same buttons.
    // Without this a second OnCreate would make each press act twice. A button may be gone by now,
    // hence the test.
    for (auto& [button, token] : listeners_)
        if (auto* b = button.get()) b->onClick.remove(token);
    listeners_.clear();
    auto bind = [this](const engine::Ref<engine::ui::Button>& button, std::function<void()> action) {
        if (auto* b = button.get()) listeners_.emplace_back(button, b->onClick.add(std::move(action)));
    };
    bind(ShopBtn, [] { OpenShopPopup(ShopTab::Gold); });
    bind(GoldShopBtn, [] { OpenShopPopup(ShopTab::Gold); });
    bind(BallShopBtn, [] { OpenShopPopup(ShopTab::Ball); });
    bind(SettingBtn, [] { OpenSettingPopup(); });
    bind(ADFreeGoldBtn, [this] { OnClickADFreeGold(); });
    bind(ShareBtn, [this] { OnClickShare(); });
    bind(MoregameBtn, [this] { OnClickMoreGame(); });
    bind(InfinityModeBtn, [this] { OnClickInfinity(); });
    bind(CurrencyStarRewardBtn, [this] { OnClickStarReward(); });
    // The offer panels are looked up at the press, not while binding, so they need not be
    // registered yet when OnCreate runs.
    bind(RemoveADBtn, [] {
        if (auto* meta = MetaSceneInstances::Instance()) ActivateAndOpen(meta->TheUIRemoveADPanel.get());
    });
    bind(StarterKitBtn, [] {
        if (auto* meta = MetaSceneInstances::Instance()) ActivateAndOpen(meta->TheUIStarterKitPanel.get());
    });
    bind(SubscriptionBtn, [] {
        if (auto* reg = SceneInstanceManager::Instance()) ActivateAndOpen(reg->TheUISubscriptionVIPPanel.get());
    });
    // Cleared for the same reason as the button listeners: a repeated OnCreate must not handle
    // each store change twice.
    storeChanges_.Clear();
    // A gain with a fly-out shows when its icons land (OnChangeCurrencyGold).
    storeChanges_.Listen(UserData::GoldChangedEvent(), [this](int64_t, GoldArrival arrival) {
        if (arrival == GoldArrival::AtOnce) OnForceCurrencyGold();
    });
    storeChanges_.Listen(UserData::StarsChangedEvent(), [this](int64_t) { UpdateCurrencyStar(); });

    if (auto* list = StageListView.get()) {
        list->cellCount = [this] { return GetNumberOfCells(); };
        list->cellSize = [this](int row) { return GetCellViewSize(row); };
        list->cellView = [this](int row, engine::GameObject* reused) { return GetCellView(row, reused); };
    }
    // Five stages share one list row and the division counts full rows: 1000 table entries give
    // 200. Without a table the total stays 0.
    _itemTotalCount = 0;
    if (!DataManager::IsInstanceNull()) {
        const auto& rows = DataManager::Instance()->RawStageDataCollection.DataArray;
        _itemTotalCount = rows ? int(rows->size()) / 5 : 0;
    }
    // One cell is built only to read the prefab's height and is then destroyed. GetCellViewSize
    // needs that height before the list first asks for row sizes.
    if (!UIStageSelectItemPanelPrefab.empty())
        if (auto* probe = engine::content::Library::shared().instantiate(UIStageSelectItemPanelPrefab)) {
            if (auto* rect = engine::ui::rectOf(probe)) _itemPrefabHeight = rect->sizeDelta.y;
            engine::destroy(probe);
        }
    // Kept last because Open relies on the list callbacks, the row total and the cell height set
    // above.
    if (IsAwakeOpen) Open();
}

void UIMainMenuPanel::onEnable() {
    // Copied anew at each enabling, so the banner stays the same for the visit even if the
    // manager's last one changes meanwhile.
    TheBanner.reset();
    if (const auto& last = BannerManager::Instance()->lastBanner) TheBanner = *last;
    pumpRoutine_ = engine::startRoutine(gameObject(), etorPumpUserRewardInfo());
    // The queued flag stops a second enabling from queueing Setup again before the first has run.
    if (!_isSetup && !_setupQueued) {
        _setupQueued = true;
        engine::callNextFrame(gameObject(), [this] {
            _setupQueued = false;
            Setup();
        });
    }
}

void UIMainMenuPanel::onDisable() {
    // The host's deactivation stops the pump; forget its id.
    pumpRoutine_ = 0;
}

void UIMainMenuPanel::onDestroy() {
    // The callbacks capture this, and the store's events and the buttons may outlive the panel, so
    // both sets are removed here.
    storeChanges_.Clear();
    for (auto& [button, token] : listeners_)
        if (auto* b = button.get()) b->onClick.remove(token);
    listeners_.clear();
}

engine::Routine UIMainMenuPanel::etorPumpUserRewardInfo() {
    for (;;) {
        // Tested in each frame rather than once, so the pump can start before the state manager
        // exists and picks up work when it appears.
        if (!SceneStateManager::IsInstanceNull()) SceneStateManager::Instance()->PumpUserRewardInfo();
        co_await engine::nextFrame();
    }
}

void UIMainMenuPanel::Setup() {
    if (_isSetup) return;
    _isSetup = true;
    if (adsRemoved())
        AdsManager::Instance().HideBannerView();
    else
        AdsManager::Instance().ShowBannerView();
    // Has to run before the Compute below, because it is what updates bannerHeight.
    LayoutForScreen();
    const auto& screen = engine::Engine::get().screen();
    const MainMenuLayout l = MainMenuLayout::Compute(screen.pixelWidth, screen.pixelHeight, bannerHeight);
    // Compute sets both values or neither, so the canvas height and the board scale change
    // together.
    if (l.gameRootHeight && l.boardScaleY) {
        if (auto* root = GameCanvasRoot.get()) root->setSize({720, *l.gameRootHeight});
        if (auto* board = GameRoot.get()) board->transform().setLocalScale({1, *l.boardScaleY, 1});
        // The grid's height is derived from the scale factor, so the factor is written first. Both
        // follow the scale just given to the board.
        Constant::ScreenYScaleFactor = *l.boardScaleY;
        Constant::GameGridSizeY = Constant::ScreenYScaleFactor * Constant::GameGridSize;
    }
}

void UIMainMenuPanel::LayoutForScreen() {
    // The banner's height in layout pixels follows the screen's size too.
    bannerHeight = adsRemoved() ? 0 : float(AdsManager::CalculateBannerHeight());
    const auto& screen = engine::Engine::get().screen();
    const MainMenuLayout l = MainMenuLayout::Compute(screen.pixelWidth, screen.pixelHeight, bannerHeight);
    scaleFactorForBanner = l.scaleFactorForBanner;
    if (auto* list = StageListRoot.get()) RectTransformExt::SetRectLTRB(list, l.listLeft, l.listTop, l.listRight, l.listBottom);
    if (auto* popups = OverlayPopupRoot.get()) RectTransformExt::SetRectLTRB(popups, 0, 0, 0, 0);
    auto* title = HeaderTitle.get();
    auto* plate = HeaderPlate.get();
    // The header's designed look is saved on the first pass, before the compact branch can
    // overwrite it. Saved later, the compact values would be taken for the design and the tall
    // layout could not be restored.
    if (!_headerDesign.kept) {
        _headerDesign.kept = true;
        if (title) _headerDesign.titleShown = title->activeSelf();
        if (plate) {
            _headerDesign.plateScale = plate->gameObject()->transform().localScale();
            _headerDesign.plateY = plate->anchoredPosition.y;
        }
    }
    // Screens wider for their height than the reference ratio hide the title and shrink the plate
    // to fit between banner and list.
    if (l.scaleFactorForBanner < 1) {
        if (title) title->setActive(false);
        if (plate) {
            constexpr float kCompactScale = 0.94f, kGap = 10;
            plate->gameObject()->transform().setLocalScale({kCompactScale, kCompactScale, 1});
            // Half the scaled height is taken off so that the plate's lower edge ends kGap above
            // the list. With listTop 430 and a plate 100 high, y is -(430 - 10 - 47) = -373.
            plate->anchoredPosition.y = -(l.listTop - kGap - plate->sizeDelta.y * kCompactScale * 0.5f);
        }
    } else {
        // Brings back the saved state rather than forcing the title on, so a title that was hidden
        // in the design stays hidden.
        if (title) title->setActive(_headerDesign.titleShown);
        if (plate) {
            plate->gameObject()->transform().setLocalScale(_headerDesign.plateScale);
            plate->anchoredPosition.y = _headerDesign.plateY;
        }
    }
}

// Clearing the flag lets Setup run again after the ad state changes: the banner is shown or hidden
// anew and the layout computed with the new banner height.
void UIMainMenuPanel::ForceSetupFromRemoveADItem() {
    _isSetup = false;
    setShown(RemoveADBtn, !adsRemoved());
    Setup();
}

// Shown while the logged quantity is 0, which is also the answer when there is no log or no store.
void UIMainMenuPanel::RefreshShowHideStarterKit() {
    setShown(StarterKitBtn, logQuantity(Constant::InventoryItemLogID_HaveStarterKit, 0) == 0);
}

void UIMainMenuPanel::Open() {
    UIPanel::Open();
    UpdateSkin();
    const int bonus = LumeoManager::Instance()->GoldBonusPercent();
    if (auto* root = GoldShopBoostRoot.get()) root->setActive(bonus > 0);
    if (auto* t = GoldShopBoostText.get(); t && bonus > 0) t->text = "+" + std::to_string(bonus) + "%";
    // Needs a user store, the MainMenuFreeGold flag unset and a video already loaded. It is
    // evaluated at Open, so a video that loads later does not bring the button up by itself.
    const bool freeGold =
        !UserData::IsInstanceNull() && !UserData::Instance()->MainMenuFreeGold() && AdsManager::Instance().IsRewardVideoLoaded();
    setShown(ADFreeGoldBtn, freeGold);
    setShown(RemoveADBtn, !adsRemoved());
    RefreshShowHideStarterKit();
    engine::callNextFrame(gameObject(), [this] {
        auto* list = StageListView.get();
        if (!list) return;
        // The banner row is tall only when it has a banner; decided once per reload, so a house banner
        // answer arriving during the visit never shows a banner in a row sized without one.
        const auto& house = BannerManager::Instance()->internalBanner;
        _bannerRowShown = TheBanner.has_value() || (house && !house->empty());
        list->reload();
        // The list lands two rows before the last played one: stage index 57 is in row 11, so it
        // jumps to row 9. Index 4 gives -2, raised to 0; index 2000 with 200 rows gives 398, cut
        // to 199.
        const int last = LastPlayedStageIndex();
        // A record past the table's end puts the list on its last row.
        const int row = std::min(last / 5 - 2, std::max(0, _itemTotalCount - 1));
        list->jumpToRow(std::max(0, row));
    });
    OnForceCurrencyGold();
    UpdateCurrencyStar();
}

void UIMainMenuPanel::UpdateSkin() {
    if (!SceneStateManager::IsInstanceNull()) SceneStateManager::Instance()->UpdateCameraBGColor();
    const bool inGame = !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
    // During play the frame images keep the colours they have; only the camera background is
    // refreshed.
    if (inGame) return;
    for (auto& image : ExceptMainOverlayFrameImages)
        if (auto* i = image.get()) i->color = engine::Color::fromHex("#000000");
}

void UIMainMenuPanel::UpdateCurrencyStar() {
    const int64_t s = UserData::IsInstanceNull() ? 0 : UserData::Instance()->Stars();
    int64_t r = 0;
    if (!DataManager::IsInstanceNull())
        if (const auto& setting = DataManager::Instance()->RawGameSettingDataCollection.DataSingle)
            r = setting->MainReward_StarRequireCount;
    const std::string text = std::to_string(s) + "/" + std::to_string(r);
    for (auto& t : StarRewardTexts)
        if (auto* tx = t.get()) tx->text = text;
    if (auto* t = StarQuantityText.get()) t->text = GroupedThousands(s);
    // A requirement of 0 reads as full rather than dividing by it.
    const float fill = r <= 0 ? 1.0f : std::clamp(float(s) / float(r), 0.0f, 1.0f);
    if (auto* slider = StarRewardBarSlider.get()) slider->setValue(fill, false);
    // Exactly one of the button and its off image is shown. With 35 stars of 100 the bar stands at
    // 0.35 and the off image shows; at 100 or more the bar is full and the button takes its place.
    // A missing setting leaves the requirement at 0, which any star count from 0 up meets.
    const bool enough = s >= r;
    setShown(CurrencyStarRewardBtn, enough);
    setShown(CurrencyStarRewardOffImage, !enough);
}

// Skips any counting up: the stored total is remembered as the previous amount and written to the
// counter directly.
void UIMainMenuPanel::OnForceCurrencyGold() {
    _prevCurrencyGold = UserData::IsInstanceNull() ? 0 : UserData::Instance()->Gold();
    UpdateGoldQuantityText(_prevCurrencyGold);
}

void UIMainMenuPanel::UpdateGoldQuantityText(int64_t gold) {
    engine::ui::Text* target = GoldQuantityText.get();
    const bool inGame = !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
    // In play the text goes to the heads-up display. Without one the target is null and nothing is
    // written, so the menu's own label is not used as a substitute.
    if (inGame) {
        auto* h = GameDisplay();
        target = h ? h->GoldText.get() : nullptr;
    }
    if (target) target->text = std::to_string(gold);
}

// Null outside the Game and Main states, and also when the counter of the current state is absent;
// callers have to test it.
engine::Animator* UIMainMenuPanel::GoldAnimatorForState() const {
    if (SceneStateManager::IsInstanceNull()) return nullptr;
    switch (SceneStateManager::Instance()->TheState) {
        case SceneState::Game:
            return GameDisplay() ? GameDisplay()->MyGoldAnimator.get() : nullptr;
        case SceneState::Main:
            return MyGoldAnimator.get();
        default:
            return nullptr;
    }
}

// Layer and order change as a pair: order 1 in UI_Over while raised, order 101 in UI otherwise.
void UIMainMenuPanel::OverayGoldBtn(bool isOverlay) {
    auto* canvas = GoldBtnCanvas.get();
    if (!canvas) return;
    canvas->sortingLayer = isOverlay ? "UI_Over" : "UI";
    canvas->orderInLayer = isOverlay ? 1 : 101;
}

// Index 57 gives row 11, the row holding the last played stage. Without a record this is row 0.
int UIMainMenuPanel::BannerRow() const {
    return LastPlayedStageIndex() / 5;
}

// Uses the flag fixed at the last reload instead of looking at the banners again, so row heights
// stay consistent while the list scrolls.
float UIMainMenuPanel::GetCellViewSize(int row) const {
    return _bannerRowShown && row == BannerRow() ? kBannerRowScale * _itemPrefabHeight : _itemPrefabHeight;
}

engine::GameObject* UIMainMenuPanel::GetCellView(int row, engine::GameObject* reused) {
    // The list view moves a new cell under its content.
    engine::GameObject* cell = reused ? reused : engine::content::Library::shared().instantiate(UIStageSelectItemPanelPrefab, gameObject());
    if (!cell) return nullptr;
    // New and reused cells take the same path, so this call has to replace whatever the cell
    // showed for its earlier row.
    if (auto* panel = cell->getComponent<UIStageSelectCellViewItemPanel>()) panel->Open(this, row);
    return cell;
}
