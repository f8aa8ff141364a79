#include "engine/gallery/gallery_components.hpp"

#include <cmath>

#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"

namespace engine::gallery {

void LayoutCamera::fit() {
    if (auto* cam = gameObject()->getComponent<Camera>())
        cam->size = halfHeight * Engine::get().screen().viewHeight / Screen::kLayoutHeight;
}

void FillLabel::refresh() {
    if (!image || !text) return;
    std::string s = cat(static_cast<int>(std::lround(image->fillAmount * 100)), "%");
    if (text->text != s) text->text = s;
}

namespace {
// A string member of a row entry; `fallback` when absent or not a string.
std::string member(const nlohmann::json& j, const char* key, const std::string& fallback = "") {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

ui::Text* childText(GameObject* row, const char* name) {
    GameObject* o = row->find(name);
    return o ? o->getComponent<ui::Text>() : nullptr;
}
}  // namespace

void LanguageRows::awake() {
    if (!rows.is_array())
        return logError("LanguageRows on '", gameObject()->name(), "': 'rows' must be an array");
    for (auto& r : rows) {
        if (!r.is_object()) {
            logError("LanguageRows on '", gameObject()->name(), "': each row must be an object");
            continue;
        }
        GameObject* row = content::Library::shared().instantiate(rowTemplate, gameObject());
        if (!row) return;  // the library logged why; the other rows would fail the same way
        std::string code = member(r, "code");
        if (!code.empty()) row->setName(code);
        if (ui::Text* t = childText(row, "Code")) t->text = code;
        if (ui::Text* t = childText(row, "Label")) {
            t->text = member(r, "text");
            t->font = member(r, "font", t->font);
            t->material = member(r, "material", t->material);
            std::string c = member(r, "color");
            if (!c.empty()) t->color = Color::fromHex(c.c_str());
        }
    }
}

void StageList::start() {
    auto* list = gameObject()->getComponent<ui::ListView>();
    if (!list) return logError("StageList on '", gameObject()->name(), "': no ListView on the object");
    int count = std::max(0, rowCount);
    float height = std::max(1.0f, rowHeight);
    list->cellCount = [count] { return count; };
    list->cellSize = [height](int) { return height; };
    list->cellView = [tpl = cellTemplate, label = label](int index, GameObject* reused) -> GameObject* {
        GameObject* cell = reused ? reused : content::Library::shared().instantiate(tpl);
        if (!cell) return nullptr;
        if (auto* t = cell->getComponentInChildren<ui::Text>(true)) t->text = cat(label, index + 1);
        return cell;
    };
    list->reload();
    list->jumpToRow(firstRow);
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
        listened_ = b;
        token_ = b->onClick.add([this] { close(); });
    }
}

void Popup::update() {
    Animator* a = anim();
    if (a && !a->isInTransition() && a->currentState().is(closedState)) gameObject()->setActive(false);
}

void Popup::onDestroy() {
    if (ui::Button* b = listened_.get()) b->onClick.remove(token_);
}

Popup* PopupOpener::popup() {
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
    ComponentTypes::add<LanguageRows>("LanguageRows");
    ComponentTypes::add<StageList>("StageList");
    ComponentTypes::add<Popup>("Popup");
    ComponentTypes::add<PopupOpener>("PopupOpener");
}

}  // namespace engine
