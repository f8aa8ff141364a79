#pragma once
#include "engine/core/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "foundation/popup.hpp"
#include "foundation/bound_buttons.hpp"

struct StageMapData;

// A miniature of the whole stage map in a scroll view. It can be closed once the board is ready,
// and closes by itself when that and 2.5 s have both passed.
class UIGamePreviewPanel : public UIPopupPanel {
public:
    static constexpr float kDelayClose = 2.5f;

    engine::Ref<engine::ui::Button> PreviewCloseBtn;
    engine::Ref<engine::ui::ScrollView> PreviewScrollRect;
    engine::Ref<engine::ui::RectTransform> PreviewContentRTTrans;
    bool _isStateAllBallReady = false, _isStateDelayCloseReady = false;

    void OnCreate() override;
    void Open() override;
    void OpenPreview();
    // Lays out a map under the content (the stage's own map by default).
    void OpenPreview(const StageMapData& map);
    void OnAllBlockReady();
    bool Close() override;
    void OnClickPreviewCloseBtn() { Close(); }

    // Size of an image of a brick's big type in the preview, and how far its object moves.
    struct PreviewShape {
        bool keep = false;  // the template's own size
        engine::Vec2 size{64, 64};
        engine::Vec2 pivot{0.5f, 0.5f};
        engine::Vec2 shift{0, 0};
    };
    static PreviewShape ShapeOf(int bigTypeInt);
    // Whether the map holds a brick larger than one cell (the stages the game previews).
    static bool HasLargeBrick(const StageMapData& map);

    void awake() override;
    void onDestroy() override { buttons_.Clear(); }
    void visitFields(engine::FieldVisitor& v) override;

private:
    void ShowCloseArea(bool on);
    bool CloseAreaShown() const;
    void ClearContent();
    BoundButtons buttons_;
    engine::TweenId delayClose_ = 0;
};
