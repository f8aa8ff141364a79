/*
 * Drives the gallery scene's camera, labels, stage list and popups. Components find their partners
 * through references filled from scene data or on their own object, and mostly tolerate a missing
 * one by doing nothing. PopupOpener builds a Popup on demand and opens it; from there the Popup's
 * animator decides when the window is switched off.
 */
#include "engine/gallery/gallery_components.hpp"

#include <cmath>

#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"

namespace engine::gallery {

void LayoutCamera::fit() {
    // The size follows the view's height: with halfHeight 6.4, a view 1.25 times the layout height
    // gives 8.
    if (auto* cam = gameObject()->getComponent<Camera>())
        cam->size = halfHeight * Engine::get().screen().viewHeight / Screen::kLayoutHeight;
}

void FillLabel::refresh() {
    if (!image || !text) return;
    std::string s = cat(static_cast<int>(std::lround(image->fillAmount * 100)), "%");
    // Assigned only on a change, so an unchanged percentage does not touch the text every frame.
    if (text->text != s) text->text = s;
}


std::string StageList::cellLabel(const std::string& label, int number) {
    // Only the first marker is replaced: "Stage {0}" with 3 gives "Stage 3". A label without the
    // marker gets the number appended.
    const size_t at = label.find("{0}");
    if (at == std::string::npos) return cat(label, number);
    return label.substr(0, at) + std::to_string(number) + label.substr(at + 3);
}

void StageList::start() {
    auto* list = gameObject()->getComponent<ui::ListView>();
    if (!list) return logError("StageList on '", gameObject()->name(), "': no ListView on the object");
    // A negative row count becomes an empty list, and rows are at least 1 high.
    int count = std::max(0, rowCount);
    float height = std::max(1.0f, rowHeight);
    shownLabel_ = labelSource ? labelSource->text : label;
    list->cellCount = [count] { return count; };
    list->cellSize = [height](int) { return height; };
    // The callback reads shownLabel_ through `this`, so it picks up later label changes. Reused
    // cells are relabelled too, since they still carry another row's text.
    list->cellView = [this, tpl = cellTemplate](int index, GameObject* reused) -> GameObject* {
        GameObject* cell = reused ? reused : content::Library::shared().instantiate(tpl);
        if (!cell) return nullptr;
        if (auto* t = cell->getComponentInChildren<ui::Text>(true)) t->text = cellLabel(shownLabel_, index + 1);
        return cell;
    };
    list->reload();
    list->jumpToRow(firstRow);
}

void StageList::lateUpdate() {
    if (!labelSource || labelSource->text == shownLabel_) return;
    // Stored before the refresh because cellView builds its text from it.
    shownLabel_ = labelSource->text;
    if (auto* list = gameObject()->getComponent<ui::ListView>()) list->refreshVisibleCells();
}

Animator* Popup::anim() {
    if (Animator* a = animator.get()) return a;
    animator = gameObject()->getComponent<Animator>();
    return animator.get();
}

void Popup::open() {
    if (!gameObject()->activeSelf()) gameObject()->setActive(true);  // the animator starts from its default
    if (Animator* a = anim()) a->setTrigger("Open");
}

void Popup::close() {
    if (Animator* a = anim()) a->setTrigger("Close");
}

bool Popup::isOpen() const {
    return gameObject()->activeInHierarchy();
}

void Popup::start() {
    if (ui::Button* b = closeButton.get()) {
        // Remembers the button actually listened to, so onDestroy removes the token from that one
        // even if closeButton has changed since.
        listened_ = b;
        token_ = b->onClick.add([this] { close(); });
    }
}

void Popup::update() {
    Animator* a = anim();
    // close() only sets a trigger; the object stays active until the closing transition has ended,
    // or the animation would be cut off.
    if (a && !a->isInTransition() && a->currentState().is(closedState)) gameObject()->setActive(false);
}

void Popup::onDestroy() {
    if (ui::Button* b = listened_.get()) b->onClick.remove(token_);
}

Popup* PopupOpener::popup() {
    // Later clicks reuse this instance instead of building another.
    if (Popup* p = popup_.get()) return p;
    GameObject* o = content::Library::shared().instantiate(popupTemplate, parent.get());
    if (!o) return nullptr;
    popup_ = o->getComponent<Popup>();
    if (!popup_) logError("PopupOpener: template '", popupTemplate, "' has no Popup on its root");
    return popup_.get();
}

void PopupOpener::start() {
    if (ui::Button* b = button.get()) {
        listened_ = b;
        token_ = b->onClick.add([this] {
            if (Popup* p = popup()) p->open();
        });
    }
}

void PopupOpener::onDestroy() {
    if (ui::Button* b = listened_.get()) b->onClick.remove(token_);
}

}  // namespace engine::gallery

namespace engine {

void registerGalleryComponents() {
    using namespace gallery;
    ComponentTypes::add<LayoutCamera>("LayoutCamera");
    ComponentTypes::add<FillLabel>("FillLabel");
    ComponentTypes::add<StageList>("StageList");
    ComponentTypes::add<Popup>("Popup");
    ComponentTypes::add<PopupOpener>("PopupOpener");
}

}  // namespace engine
