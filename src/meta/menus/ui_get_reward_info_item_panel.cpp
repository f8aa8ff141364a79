/*
 * Shows a pooled reward label at a world position. Open activates the panel and starts a routine
 * that places it, shows the chosen kind's root and text, waits out the animation and calls Close,
 * which gives the object back to the pool. The three lists are parallel, indexed by kind.
 */
#include "meta/menus/ui_get_reward_info_item_panel.hpp"

#include "app/scene_instance_manager.hpp"
#include "meta/menus/meta_links.hpp"

void UIGetRewardInfoItemPanel::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("ThisRTTrans", ThisRTTrans);
    v.field("ItemRootRTTrans", ItemRootRTTrans);
    v.field("TheAnimator", TheAnimator);
    v.field("QuantityText", QuantityText);
}

void UIGetRewardInfoItemPanel::awake() {
    OnCreate();
}

void UIGetRewardInfoItemPanel::OnCreate() {
    if (!ThisRTTrans) ThisRTTrans = engine::ui::rectOf(gameObject());
    if (IsAwakeOpen) UIPanel::Open();
}

void UIGetRewardInfoItemPanel::Open(engine::Vec3 position, int typeIndex, const std::string& textString) {
    UIPanel::Open();
    engine::startRoutine(gameObject(), etorShow(position, typeIndex, textString));
}

// The routine holds its own copy of the text, so it does not depend on the caller's string
// outliving Open.
engine::Routine UIGetRewardInfoItemPanel::etorShow(engine::Vec3 position, int typeIndex, std::string textString) {
    if (auto* rect = ThisRTTrans.get()) {
        // The label lives on a canvas: the world point becomes a point of the parent's rectangle.
        const engine::Vec2 canvas = CanvasPointOfWorld(position);
        auto* parent = rect->parentRect();
        const engine::Vec2 origin = parent ? parent->canvasBounds().center() : engine::Vec2{};
        // With both anchors at the parent's middle, the offset counts from its centre: canvas x
        // 500 in a parent centred at 360 gives 140.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->anchoredPosition = {canvas.x - origin.x, canvas.y - origin.y};
    }
    for (size_t i = 0; i < ItemRootRTTrans.size(); ++i)
        if (auto* root = ItemRootRTTrans[i].get()) root->setActive(int(i) == typeIndex);
    // An index out of range, negative included, finds no animator, so the label closes after two
    // frames.
    engine::Animator* anim = size_t(typeIndex) < TheAnimator.size() ? TheAnimator[size_t(typeIndex)].get() : nullptr;
    if (size_t(typeIndex) < QuantityText.size())
        if (auto* t = QuantityText[size_t(typeIndex)].get()) t->text = textString;
    co_await engine::nextFrame();
    while (anim && anim->currentOrNextStateIs(kGoldOpenState)) co_await engine::nextFrame();
    co_await engine::nextFrame();
    Close();
}

bool UIGetRewardInfoItemPanel::Close() {
    UIPanel::Close();
    auto* reg = SceneInstanceManager::Instance();
    if (reg && reg->GetRewardInfoItemPool) reg->GetRewardInfoItemPool->giveBack(gameObject());
    return true;
}
