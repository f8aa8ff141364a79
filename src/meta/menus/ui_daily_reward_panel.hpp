#pragma once
// The daily reward board: one reward per calendar day along a cycle of seven day slots. Taking it
// (or taking it doubled after a rewarded ad) plays the stamp, grants the day's bundle with fly-outs,
// advances the cycle and closes; the claim cannot be interrupted once started.
#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"

// One day slot of the board, set in the board's template.
class UIDailyRewardSlot : public engine::Component {
public:
    engine::Ref<engine::ui::Image> FrameImage, TodayImage, GetBGImage;
    engine::Ref<LocalizeTMText> DayTextLoc;
    engine::Ref<engine::GameObject> GoldRoot, ItemRoot;
    engine::Ref<engine::ui::Text> GoldQuantityText, ItemQuantityText;
    engine::Ref<engine::ui::Image> ItemIconImage;
    engine::Ref<engine::Animator> GetAnimator;
    // Greyed out once the day is taken: groups faded, images tinted.
    std::vector<engine::Ref<engine::ui::CanvasGroup>> DisableEffComponents;
    std::vector<engine::Ref<engine::ui::Image>> DisableImgComponents;
    engine::Ref<engine::GameObject> TodayPartEffRoot;

    void visitFields(engine::FieldVisitor& v) override;
};

// What a slot shows for day index `slot` when `today` is the day to take next.
enum class DailySlotState { Taken, Today, ToCome };
DailySlotState DailySlotStateFor(int slot, int today);

class UIDailyRewardPanel : public UIPopupPanel {
public:
    static constexpr int kDays = 7;
    static constexpr float kAfterGrantWait = 0.667f;

    std::vector<engine::Ref<UIDailyRewardSlot>> TheUIDailyRewardAssets;
    engine::Ref<engine::ui::Button> GetBtn, AD2XGetBtn;
    engine::Color EnableImgColor = engine::Color::white();
    engine::Color DisableImgColor = engine::Color::fromHex("#8A8A8A");
    std::string TodayItemBGSprite, NotTodayItemBGSprite;

    bool IsGetAnimating() const { return _isGetAnimating; }
    bool IsRewardGoldDouble() const { return _isRewardGoldDouble; }

    void OnCreate() override;
    void Open() override;
    // Starts the claim and answers false (the board stays until the claim ends); true while it runs.
    bool Close() override;

    void visitFields(engine::FieldVisitor& v) override;

private:
    void OnClickAD2XGet();
    void ShowSlot(int slot, int today);
    engine::Routine etorClaim();
    // The day row's bundle added up; empty (logged) when the row or its bundle is missing or bad.
    std::map<std::string, int> DayBundle(int day) const;

    bool _isGetAnimating = false;
    bool _isRewardGoldDouble = false;
    std::map<std::string, int> _packageQuantityDict;
    int _dispatchAssetIndex = 0;
    BoundButtons buttons_;
};
