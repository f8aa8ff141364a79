/*
 * Builds a small copy of a stage map by placing one preview object per known brick under the
 * scroll content, and decides when the panel may go away. Open lays out the map and starts a
 * timer, while OnAllBlockReady reports that the board is done; each sets its own flag, and
 * whichever comes second closes the panel. Close itself depends on the close area being visible,
 * so that object's active state doubles as the permission to close.
 */
#include "stage/popups/ui_game_preview_panel.hpp"

#include <algorithm>

#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "engine/content/library.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/graphic.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/popups/play_popup_kit.hpp"

using namespace PlayPopupKit;

namespace {
// True only with a world whose last mode is Normal and whose data index matches the constant;
// without a world the stage extras below are skipped.
bool normalStageFour() {
    KLWorld* w = World();
    return w && w->LastGameModeType == GameModeType::Normal &&
           w->TheStageData.DataIndex == Constant::GameItemHelpShowStageIndex;
}
}  // namespace

// Read as the board reads it (tens: width, units: height, in cells), so a large brick covers the same
// cells in the miniature as on the board; it stands in its lower-left cell and grows right and up.
UIGamePreviewPanel::PreviewShape UIGamePreviewPanel::ShapeOf(int t) {
    // For example, type 21 gives an image 2g wide and g high. Its pivot becomes the lower-left
    // corner, so the half-cell shift left and down puts that corner where a one-cell brick's
    // corner would be.
    constexpr float g = Constant::GameGridPixelSize;
    PreviewShape s;
    const int w = ObjectBrick::WidthOf(t), h = ObjectBrick::HeightOf(t);
    if (w == 1 && h == 1) {
        s.keep = true;
        return s;
    }
    s.size = {static_cast<float>(w) * g, static_cast<float>(h) * g};
    s.pivot = {0, 0};
    s.shift = {-g / 2, -g / 2};
    return s;
}

// Compares the raw type number: 11 is one cell by one, so 12 or 21 already counts as large. Cells
// without an id or without a table row are passed over, and a missing map or data manager gives
// false.
bool UIGamePreviewPanel::HasLargeBrick(const StageMapData& map) {
    if (!map.TheBlockDatas || DataManager::IsInstanceNull()) return false;
    const auto& bricks = DataManager::Instance()->RawBlockDataCollection.DataDict;
    for (const auto& cell : map.TheBlockDatas->Cells) {
        if (!cell || !cell->DataID) continue;
        auto row = bricks.find(*cell->DataID);
        if (row != bricks.end() && row->second && row->second->BigTypeInt > 11) return true;
    }
    return false;
}

void UIGamePreviewPanel::awake() {
    UIPopupPanel::awake();
    OnCreate();
}

void UIGamePreviewPanel::OnCreate() {
    // Cleared first so that running OnCreate again replaces the binding instead of adding a second
    // one.
    buttons_.Clear();
    buttons_.Bind(PreviewCloseBtn.get(), [this] { OnClickPreviewCloseBtn(); });
    UIPopupPanel::OnCreate();
}

// Switches the button's parent when it has one. CloseAreaShown must look at the same object, or
// Close would test the wrong state.
void UIGamePreviewPanel::ShowCloseArea(bool on) {
    if (!PreviewCloseBtn) return;
    engine::Transform* parent = PreviewCloseBtn->gameObject()->transform().parent();
    (parent ? parent->gameObject() : PreviewCloseBtn->gameObject())->setActive(on);
}

bool UIGamePreviewPanel::CloseAreaShown() const {
    // With no button there is nothing to reveal, so closing is allowed rather than blocked for
    // good.
    if (!PreviewCloseBtn) return true;
    engine::Transform* parent = PreviewCloseBtn->gameObject()->transform().parent();
    return (parent ? parent->gameObject() : PreviewCloseBtn->gameObject())->activeSelf();
}

void UIGamePreviewPanel::Open() {
    UIPopupPanel::Open();
    _isStateAllBallReady = false;
    _isStateDelayCloseReady = false;
    ShowCloseArea(false);
    // A timer left from an earlier opening would set the delay flag too soon for this one.
    if (delayClose_) engine::killTween(delayClose_);
    delayClose_ = engine::delayedCall(gameObject(), kDelayClose, [this] {
        delayClose_ = 0;
        // Close does not kill the timer, so it can fire on a panel that is already closed.
        if (!gameObject()->activeSelf()) return;
        _isStateDelayCloseReady = true;
        if (_isStateAllBallReady) {
            // The area has to be visible first, because Close refuses while it is hidden.
            ShowCloseArea(true);
            Close();
        }
    });
    OpenPreview();
}

void UIGamePreviewPanel::OpenPreview() {
    GameManager* gm = GameManager::Instance();
    if (gm) OpenPreview(gm->LastStageMapData);
}

void UIGamePreviewPanel::OpenPreview(const StageMapData& map) {
    // Runs before the checks, so a map that cannot be shown leaves the content cleared and not
    // filled with the previous stage.
    ClearContent();
    if (!PreviewContentRTTrans || !map.TheBlockDatas || DataManager::IsInstanceNull()) return;
    const auto& grid = *map.TheBlockDatas;
    const DataManager& dm = *DataManager::Instance();
    constexpr float g = Constant::GameGridPixelSize;
    const int rows = grid.Length2;
    // Maps under five rows are as tall as the view; they never get a negative height.
    const float extra = static_cast<float>(std::max(0, rows - 5));
    PreviewContentRTTrans->sizeDelta.y = extra * g;
    auto* parent = PreviewContentRTTrans->gameObject();
    for (int c = 0; c < grid.Length1; ++c)
        for (int r = 0; r < rows; ++r) {
            // Cells are stored column by column: with 8 rows, column 2 and row 3 is index 2 * 8 +
            // 3 = 19.
            const auto& cell = grid.Cells[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r)];
            if (!cell || !cell->DataID) continue;
            auto row = dm.RawBlockDataCollection.DataDict.find(*cell->DataID);
            if (row == dm.RawBlockDataCollection.DataDict.end() || !row->second) continue;
            const BlockData& brick = *row->second;
            auto tmpl = dm.RawDataBlockCollection.PreviewDict.find(brick.PreviewPath.value_or(""));
            // An unknown template costs one gap in the miniature; the remaining bricks are still
            // laid out.
            if (tmpl == dm.RawDataBlockCollection.PreviewDict.end()) {
                engine::logWarning("preview: no template for brick ", *cell->DataID);
                continue;
            }
            engine::GameObject* o = engine::content::Library::shared().instantiate(tmpl->second, parent);
            if (!o) continue;
            auto* rt = o->getComponent<engine::ui::RectTransform>();
            // The rows move down as the content grows. With 8 rows extra is 3, so row 0 sits at
            // -288 - 96 = -384, against -288 for five rows or fewer.
            engine::Vec2 pos{c * g - 249.6f, r * g - 288 - extra * 32};
            const PreviewShape shape = ShapeOf(brick.BigTypeInt);
            if (!shape.keep) {
                auto* child = o->childCount() ? o->child(0) : nullptr;
                auto* img = child ? child->getComponent<engine::ui::Image>() : nullptr;
                // The size goes on the first child's image, not on the object itself. Without such
                // an image the object keeps its look but is still shifted.
                if (img) {
                    img->type = engine::ImageType::Sliced;
                    if (auto* irt = img->rectTransform()) {
                        irt->sizeDelta = shape.size;
                        irt->pivot = shape.pivot;
                    }
                }
                pos = pos + shape.shift;
            }
            if (rt) rt->anchoredPosition = pos;
        }
    if (PreviewScrollRect) PreviewScrollRect->setNormalizedPosition({0, 0});
}

// If the delay has not run out yet, this only reveals the close area and the timer closes the
// panel later. If it has, the panel closes here at once, which needs the area shown beforehand.
void UIGamePreviewPanel::OnAllBlockReady() {
    if (normalStageFour())
        if (UIGameMainPanel* h = Hud(); h && h->FirstChanceBtn) h->FirstChanceBtn->gameObject()->setActive(false);
    ShowCloseArea(true);
    _isStateAllBallReady = true;
    if (_isStateDelayCloseReady) Close();
}

void UIGamePreviewPanel::ClearContent() {
    if (!PreviewContentRTTrans) return;
    auto* content = PreviewContentRTTrans->gameObject();
    for (size_t i = 0; i < content->childCount(); ++i)
        engine::destroy(content->child(i));
}

// Returns false and changes nothing while the close area is hidden. Hiding the area again at the
// end makes a repeated call stop at that test, when there is a close button. On the help stage,
// closing also hands over to the item help panel and turns the item buttons on.
bool UIGamePreviewPanel::Close() {
    if (!CloseAreaShown()) return false;
    PopupClose();
    gameObject()->setActive(false);
    ClearContent();
    ShowCloseArea(false);
    if (normalStageFour()) {
        if (UIGameMainPanel* h = Hud()) {
            if (h->TheUIGameItemHelpPanel) ActivateAndOpen(h->TheUIGameItemHelpPanel.get());
            for (auto& item : h->TheUIGameMainItemUseItemAssets)
                if (item.UseBtn) item.UseBtn->gameObject()->setActive(true);
            if (h->FirstChanceBtn) h->FirstChanceBtn->gameObject()->setActive(false);
        }
    }
    return true;
}

void UIGamePreviewPanel::visitFields(engine::FieldVisitor& v) {
    UIPopupPanel::visitFields(v);
    // The flags and the timer id are left out because Open sets them afresh.
    v.field("PreviewCloseBtn", PreviewCloseBtn);
    v.field("PreviewScrollRect", PreviewScrollRect);
    v.field("PreviewContentRTTrans", PreviewContentRTTrans);
}
