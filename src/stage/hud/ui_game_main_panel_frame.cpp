#include "app/scene_instance_manager.hpp"
#include "engine/core/engine.hpp"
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

// The display's frame is a 720x1280 box that the menu's layout may move (to the top of a tall screen).
// The board and the gold counter follow it, so the three line up as on a 9:16 screen at every shape.
void UIGameMainPanel::FollowFrame() {
    auto* frame = gameObject()->getComponent<engine::ui::RectTransform>();
    if (!frame) return;
    if (auto* reg = SceneInstanceManager::Instance(); reg && reg->TheCamera) {
        engine::Camera* cam = reg->TheCamera.get();
        const float view = engine::Engine::get().screen().viewHeight;
        engine::Vec3 p = cam->transform().localPosition();
        // Layout pixels to world units: the camera's height spans the view's.
        p.y = view > 0 ? -frame->anchoredPosition.y * 2 * cam->size / view : 0;
        cam->transform().setLocalPosition(p);
    }
    if (auto* gold = GoldFrame()) {
        if (!menuGoldFrame_) menuGoldFrame_ = rectOf(*gold);
        place(*gold, rectOf(*frame));
    }
}

// Back to the menu: the gold counter takes the place the menu gave it.
void UIGameMainPanel::ReleaseFrame() {
    if (!menuGoldFrame_) return;
    if (auto* gold = GoldFrame()) place(*gold, *menuGoldFrame_);
    menuGoldFrame_.reset();
}
