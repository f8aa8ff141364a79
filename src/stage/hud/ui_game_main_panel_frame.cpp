#include "stage/hud/ui_game_main_panel.hpp"

namespace {

UIGameMainPanel::FrameRect rectOf(const engine::ui::RectTransform& r) {
    return {r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta};
}

void place(engine::ui::RectTransform& r, const UIGameMainPanel::FrameRect& f) {
    r.anchorMin = f.anchorMin;
    r.anchorMax = f.anchorMax;
    r.pivot = f.pivot;
    r.anchoredPosition = f.anchoredPosition;
    r.sizeDelta = f.sizeDelta;
}

}  // namespace

engine::ui::RectTransform* UIGameMainPanel::GoldFrame() const {
    engine::GameObject* layout = GoldBtnCanvas ? GoldBtnCanvas->gameObject()->find("Layout") : nullptr;
    return layout ? layout->getComponent<engine::ui::RectTransform>() : nullptr;
}

// The menu pins the gold counter to the screen's top-right corner; in play it sits in the display's
// header, which is a centred 720x1280 frame like the board under it (the corner is off the header on a
// 3:4 screen).
void UIGameMainPanel::FollowFrame() {
    auto* frame = gameObject()->getComponent<engine::ui::RectTransform>();
    auto* gold = GoldFrame();
    if (!frame || !gold) return;
    if (!menuGoldFrame_) menuGoldFrame_ = rectOf(*gold);
    place(*gold, rectOf(*frame));
}

// Back to the menu: the gold counter takes the place the menu gave it.
void UIGameMainPanel::ReleaseFrame() {
    if (!menuGoldFrame_) return;
    if (auto* gold = GoldFrame()) place(*gold, *menuGoldFrame_);
    menuGoldFrame_.reset();
}
