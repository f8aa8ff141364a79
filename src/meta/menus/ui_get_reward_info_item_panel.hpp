#pragma once
// The short "+1,500" label that pops over the gold counter when granted gold lands; pooled.
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/ui_panel.hpp"

class UIGetRewardInfoItemPanel : public UIPanel {
public:
    static constexpr const char* kGoldOpenState = "Base Layer.GetRewardInfoItemGold_Open";

    engine::Ref<engine::ui::RectTransform> ThisRTTrans;
    // One per kind (0: gold, the only kind the game opens): its root, animator and number.
    std::vector<engine::Ref<engine::GameObject>> ItemRootRTTrans;
    std::vector<engine::Ref<engine::Animator>> TheAnimator;
    std::vector<engine::Ref<engine::ui::Text>> QuantityText;

    // Shows kind `typeIndex` with `textString` at a world position; the label returns to its pool
    // once its open animation has played.
    void Open(engine::Vec3 position, int typeIndex, const std::string& textString);
    bool Close() override;
    void OnCreate() override;
    void awake() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine etorShow(engine::Vec3 position, int typeIndex, std::string textString);
};
