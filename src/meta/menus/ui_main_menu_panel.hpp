#pragma once
// The screen of the Main state: gold and star counters, the buttons to the shops, settings, offers,
// infinity mode and star reward, free gold by ad, share, more games and the stage list. It also lays
// out the screen once (banner space, the board's squeeze), directs every reward fly-out to the gold
// counter and keeps the shown gold in step with the player state, in play too.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_state_manager.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/list_view.hpp"
#include "engine/ui/slider.hpp"
#include "foundation/listening.hpp"
#include "foundation/ui_panel.hpp"
#include "meta/menus/notification_type.hpp"
#include "services/promotion/lumeo_banner_data.hpp"

// What the one-time layout does for a screen: the stage list's offsets and how much the board is
// squeezed. On a tall screen the game's frame stays centred: the board, drawn by a camera centred on the
// view, and the lessons laid over it are centred too, so a frame moved to the top would leave the lower
// controls over the board's floor. Pure, so the rules are testable without a scene.
struct MainMenuLayout {
    float bannerHeight = 0;
    float scaleFactorForBanner = 1;
    float listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
    // Set when the banner eats into the board: the game root's new height and the board's y scale.
    std::optional<float> gameRootHeight;
    std::optional<float> boardScaleY;

    static MainMenuLayout Compute(int screenWidth, int screenHeight, float bannerHeight);
};

// The player's last played stage (0 without a player state).
int LastPlayedStageIndex();

// How one icon of a fly-out travels from `info.FromPos` to `info.TargetPos`; `onArrive` runs when it
// lands. Reached through Upward<RewardIconLauncher>: the game flies the registry's pooled icon
// (GameRewardIconLauncher); unconnected, the reward lands at once.
class RewardIconLauncher {
public:
    virtual ~RewardIconLauncher() = default;
    virtual void Launch(const UserRewardInfo& info, std::function<void()> onArrive);
};
// "1,500"
std::string GroupedThousands(int64_t value);

// How many icons a fly-out launches: items 1 per 2 (1..7), gold 1 per 100 (5..10), anything else its
// quantity. `isGameItem` / `isGold` name the entry's kind.
int RewardFlyOutCount(bool isGameItem, bool isGold, int quantity);

class UIMainMenuPanel : public UIPanel {
public:
    static constexpr float kFlyOutInterval = 0.0334f;
    static constexpr float kBannerRowScale = 2.2f;

    // The registry's menu as this class, or none.
    static UIMainMenuPanel* Instance();

    std::string UIStageSelectItemPanelPrefab;  // row template
    engine::Ref<engine::ui::ListView> StageListView;
    engine::Ref<engine::ui::Canvas> GoldBtnCanvas;
    engine::Ref<engine::ui::Text> GoldQuantityText;
    engine::Ref<engine::ui::Image> GoldIconImage;
    engine::Ref<engine::ui::Button> ShopBtn, GoldShopBtn, BallShopBtn, SettingBtn, ADFreeGoldBtn, ShareBtn,
        MoregameBtn, InfinityModeBtn, CurrencyStarRewardBtn;
    engine::Ref<engine::Animator> MyGoldAnimator;
    engine::Ref<engine::GameObject> GoldShopBoostRoot;
    engine::Ref<engine::ui::Text> GoldShopBoostText;
    engine::Ref<engine::ui::Image> CurrencyStarRewardOffImage;
    engine::Ref<engine::ui::Slider> StarRewardBarSlider;
    std::vector<engine::Ref<engine::ui::Text>> StarRewardTexts;
    engine::Ref<engine::ui::Text> StarQuantityText;  // the star counter beside the gold
    std::vector<engine::Ref<engine::ui::Image>> ExceptMainOverlayFrameImages;
    engine::Ref<engine::ui::Button> RemoveADBtn, StarterKitBtn, SubscriptionBtn;
    // What the layout moves: the stage list's frame, the main canvas, the game canvas's root, the popup
    // root of the overlay canvas and the board.
    engine::Ref<engine::ui::RectTransform> StageListRoot, MainCanvasRect, GameCanvasRoot, OverlayPopupRoot;
    engine::Ref<engine::GameObject> GameRoot;
    // On screens wider than 9:16 the list starts higher: the title gives way and the plate of the
    // star bar and mode buttons moves up to sit just above the list.
    engine::Ref<engine::GameObject> HeaderTitle;
    engine::Ref<engine::ui::RectTransform> HeaderPlate;

    float bannerHeight = 0;
    float scaleFactorForBanner = 1;
    static std::vector<std::string>& kShareLocKeys();

    // The promotion banner of this visit.
    std::optional<LumeoBannerData> TheBanner;

    void Setup();
    // What the screen's shape decides (the list's place, the compact header of screens wider than 9:16),
    // for the screen as it is now: part of the set-up, and again after a resize.
    void LayoutForScreen();
    bool IsSetup() const { return _isSetup; }
    void ForceSetupFromRemoveADItem();
    void RefreshShowHideStarterKit();
    void OnCreate() override;
    void Open() override;
    void UpdateSkin();
    void DoUserRewardDirector(UserRewardInfo info);
    void DirectorUserRewardInfo(const UserRewardInfo& info);
    void OnForceCurrencyGold();
    void UpdateGoldQuantityText(int64_t gold);
    void OnChangeCurrencyGold();
    void UpdateCurrencyStar();
    void OverayGoldBtn(bool isOverlay);
    void ShowNotifyLocKey(const std::string& locKey, engine::Color contentsColor, float showPeriod,
                          NotificationType pType, float scale, float holdOffsetY);
    void ShowNotifyMessage(const std::string& text, engine::Color contentsColor, float showPeriod,
                           NotificationType pType, float scale, float holdOffsetY);

    // The stage list's data source.
    int GetNumberOfCells() const { return _itemTotalCount; }
    float GetCellViewSize(int row) const;
    engine::GameObject* GetCellView(int row, engine::GameObject* reused);
    // The row the banner goes on (the last played stage's).
    int BannerRow() const;
    // Whether that row shows a banner (a house banner, else this visit's promotion banner) this visit.
    bool BannerRowShown() const { return _bannerRowShown; }
    float ItemPrefabHeight() const { return _itemPrefabHeight; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void OnClickADFreeGold();
    void OnClickShare();
    void OnClickMoreGame();
    void OnClickInfinity();
    void OnClickStarReward();
    engine::Animator* GoldAnimatorForState() const;
    void ShowNotify(const std::string& text, bool localize, engine::Color contentsColor, float showPeriod,
                    NotificationType pType, float scale, float holdOffsetY);
    engine::Routine etorPumpUserRewardInfo();

    int _itemTotalCount = 0;
    float _itemPrefabHeight = 120;
    bool _isSetup = false;
    // The header as designed, before a wide screen made it compact (a resize may bring it back).
    struct {
        bool kept = false, titleShown = true;
        engine::Vec3 plateScale{1, 1, 1};
        float plateY = 0;
    } _headerDesign;
    bool _setupQueued = false;
    bool _bannerRowShown = false;
    int64_t _prevCurrencyGold = 0;
    engine::RoutineId pumpRoutine_ = 0;
    std::vector<std::pair<engine::Ref<engine::ui::Button>, engine::ListenerToken>> listeners_;
    // The gold and star counters, the star bar and its button follow the store's changes.
    Listening storeChanges_;
};
