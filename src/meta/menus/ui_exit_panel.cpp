#include "meta/menus/ui_exit_panel.hpp"

#include <SDL2/SDL_events.h>

#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"

std::function<void()>& UIExitPanel::QuitAction() {
    // The window's loop ends on the quit event, as when the player closes the window.
    static std::function<void()> quit = [] {
        engine::logInfo("exit: the player quit the game");
        SDL_Event ev{};
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
    };
    return quit;
}

void UIExitPanel::visitFields(engine::FieldVisitor& v) {
    v.field("YesBtn", YesBtn);
    v.field("NoBtn", NoBtn);
}

void UIExitPanel::awake() {
    UIPopupPanel::awake();
    if (auto* b = YesBtn.get()) yesToken_ = b->onClick.add([this] { OnClickYes(); });
    if (auto* b = NoBtn.get()) noToken_ = b->onClick.add([this] { Close(); });
}

void UIExitPanel::onDestroy() {
    if (auto* b = YesBtn.get()) b->onClick.remove(yesToken_);
    if (auto* b = NoBtn.get()) b->onClick.remove(noToken_);
}

void UIExitPanel::Open() {
    UIPopupPanel::Open();
}

bool UIExitPanel::Close() {
    return UIPopupPanel::Close();
}

void UIExitPanel::OnClickYes() {
    Close();
    // The popup's own object is inactive now; the quit waits a frame on the persistent engine side.
    engine::callNextFrame(nullptr, [] {
        if (QuitAction()) QuitAction()();
    });
}
