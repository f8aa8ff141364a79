#pragma once
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/popup.hpp"
#include "foundation/ui_panel.hpp"
#include "foundation/bound_buttons.hpp"

class BallDragController;

// The aiming tutorial of the first stage: a hand sweeps over the board and the aim's guide line
// follows it; the player's press starts a real aim and the release fires it and closes the tutorial.
class UIGameIntroHelpPanel : public UIPopupPanel,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
public:
    std::vector<engine::Ref<engine::GameObject>> ContentRoots;
    engine::Ref<engine::GameObject> IndicAnimTrans;
    // The guide line from the launch point (the aim's own when it has one).
    engine::Ref<engine::GameObject> IntroLine;
    engine::Ref<BallDragController> TheAim;

    void Open() override;
    bool Close() override;
    void UpdateInfos();
    void OnClickNextBtn(engine::Vec2 layoutPoint, int pointerId);
    void OnEventPointerUp();
    bool IntroLineShowing() const;
    int Page() const { return _index; }

    void onPointerDown(engine::ui::PointerEventData& e) override { OnClickNextBtn(e.position, e.pointerId); }
    void onPointerUp(engine::ui::PointerEventData&) override { OnEventPointerUp(); }
    void lateUpdate() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void ShowIntroLine(bool on);
    BallDragController* Aim() const;
    int _index = 0;
};

// Paged help on the stages that bring in skills and items; its button turns the page and the last
// page's press closes it.
class UIGameItemHelpPanel : public UIPopupPanel {
public:
    int EndIndex = 3;
    engine::Ref<engine::ui::Button> CloseBtn;
    std::vector<engine::Ref<engine::GameObject>> ContentRoots;
    engine::Ref<engine::ui::Image> FilterRawImage;
    int _index = 0;

    void OnCreate() override;
    void Open() override;
    bool Close() override;
    void UpdateInfos();
    void OnClickNextBtn();

    void awake() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
};

// The touch pad under the board: the first touch switches the aim's lines on and ends the aiming
// tutorial's guide; presses and releases go to the aim.
class UIBallControllerPanel : public UIPanel,
                              public engine::ui::IPointerDownHandler,
                              public engine::ui::IPointerUpHandler {
public:
    engine::Ref<BallDragController> Target;
    engine::Ref<UIGameIntroHelpPanel> IntroHelp;
    bool IsPointerDown() const { return isPointerDown_; }
    void Reset() { isPointerDown_ = false; }

    void OnPointerDown(engine::ui::PointerEventData& e);
    void onPointerDown(engine::ui::PointerEventData& e) override { OnPointerDown(e); }
    void onPointerUp(engine::ui::PointerEventData& e) override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    bool isPointerDown_ = false;
};
