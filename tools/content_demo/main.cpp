// The gallery's animator-driven popup (assets/ui/gallery/Popup.json) drawn by the UI, opening and closing
// in a loop.
// bv-popup-demo [--window] [headless runner arguments: --frames N --shot FRAME:FILE.png ...]
#include <cstring>
#include <memory>
#include <vector>

#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/front/front.hpp"
#include "engine/gallery/gallery_components.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui.hpp"

namespace {

// Builds the camera, canvas and layout, puts the popup under them and leaves a hook that drives
// it. If the popup can't be instantiated or lacks its component, the scene stays up without the
// loop.
void boot(engine::Engine& e) {
    engine::registerEngineComponents();
    engine::registerGalleryComponents();
    engine::render::install();
    engine::ui::install();
    engine::GameObject::create("Main Camera")->addComponent<engine::Camera>();
    engine::ui::RectTransform* root = engine::ui::createUi("Canvas", nullptr);
    root->gameObject()->addComponent<engine::ui::Canvas>()->sortingLayer = "UI";
    root->gameObject()->addComponent<engine::ui::GraphicRaycaster>();
    engine::ui::RectTransform* layout = engine::ui::createUi("Layout", root->gameObject());
    layout->sizeDelta = {engine::Screen::kLayoutWidth, engine::Screen::kLayoutHeight};
    engine::GameObject* o =
        engine::content::Library::shared().instantiate("gallery/Popup", layout->gameObject());
    if (!o) return;
    engine::Ref<engine::gallery::Popup> popup = o->getComponent<engine::gallery::Popup>();
    if (!popup) return;
    // Open, hold, close, and reopen a moment after the window has switched itself off.
    auto wait = std::make_shared<double>(0.3);
    // The hook outlives this function, so the countdown is shared and not a local; a plain
    // captured copy would also be read-only in this lambda. The popup is tested again on each
    // call.
    e.addHook(engine::Phase::AfterUpdate, [popup, wait] {
        if (!popup) return;
        *wait -= engine::Time::deltaTime();
        // Once the time is up it stays at or below zero, so the states are tested on every update
        // until one fits. After open() at least 1.6 seconds pass, and close() then waits for the
        // Open state.
        if (*wait > 0) return;
        auto* anim = popup->gameObject()->getComponent<engine::Animator>();
        // A popup that has switched itself off counts as closed whatever its animator says; the
        // Hidden state covers one that is still active.
        if (!popup->gameObject()->activeSelf() || (anim && anim->currentState().is("Base Layer.Hidden"))) {
            popup->open();
            *wait = 1.6;
        } else if (anim && anim->currentState().is("Base Layer.Open")) {
            popup->close();
            *wait = 0.8;
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    bool window = false;
    // Takes out --window, which only this program handles, and passes the rest on in order. Index
    // 0 is kept untested because it is the program name.
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--window") == 0)
            window = true;
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    return window ? engine::front::runWindow(n, args.data(), boot)
                  : engine::front::runHeadless(n, args.data(), boot);
}
