#pragma once
// The stage list's pieces: a row of five stage buttons (with the house or promotion banner on the
// last played stage's row) and one stage button (locked, current, or cleared with its rank stars).
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/ui_panel.hpp"
#include "services/promotion/lumeo_banner_data.hpp"

class UIMainMenuPanel;
class UIStageSelectCellViewItemPanel;

// How a stage button looks for the stage records held: stages are cleared in order, so the first
// stage without a record is the current one.
enum class StageButtonState { Locked, Current, Cleared };
StageButtonState StageButtonStateFor(int stageIndex, int recordCount);

// A banner's downloaded picture, decoded once per cached file; none while it is not downloaded or
// when its bytes are not a picture (logged once).
std::shared_ptr<engine::RuntimeTexture> BannerPicture(const LumeoBannerData& banner);

class UIStageSelectItemPanel : public UIPanel {
public:
    engine::Ref<engine::ui::Button> SelectBtn;
    engine::Ref<engine::ui::RectTransform> TheRectTransform;
    engine::Ref<engine::Animator> BGAnimator;
    engine::Ref<engine::ui::Image> BGImage;
    engine::Ref<engine::ui::Text> StageText;
    std::vector<engine::Ref<engine::ui::Image>> StageRankStars;
    engine::Ref<engine::ui::Image> LockIconImage;
    engine::Ref<UIStageSelectCellViewItemPanel> TheUIStageSelectCellViewItemPanel;

    int StageDataIndex() const { return _stageDataIndex; }
    StageButtonState State() const { return _state; }

    void OnCreate() override;
    void Open(UIStageSelectCellViewItemPanel* row, int dataIndex, int cellIndex);
    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void OnClickSelect();
    int _dataIndex = 0, _cellIndex = 0, _stageDataIndex = 0;
    StageButtonState _state = StageButtonState::Locked;
    engine::ListenerToken clickToken_ = 0;
};

class UIStageSelectCellViewItemPanel : public UICellViewPanel {
public:
    engine::Ref<engine::ui::RectTransform> TheRectTransform;
    std::vector<engine::Ref<UIStageSelectItemPanel>> TheUIStageSelectItemPanels;
    engine::Ref<engine::GameObject> bannerRoot;  // the banner's frame, shown on the banner row
    engine::Ref<engine::ui::RawImage> bannerImage;
    std::string blankSprite;  // shown while the banner has no picture (not downloaded, or broken)
    engine::Ref<engine::ui::Button> bannerButton;
    engine::Ref<UIMainMenuPanel> TheUIMainMenuPanel;

    const std::string& AdLink() const { return _adlink; }

    void OnCreate() override;
    void Open(UIMainMenuPanel* menu, int dataIndex);
    void RefreshCellView();
    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void ShowBanner(const LumeoBannerData& banner);
    std::string _adlink;
    engine::ListenerToken bannerToken_ = 0;
};
