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

void UIExitPanel::OnCreate() {
    buttons_.Clear();
    buttons_.Bind(YesBtn, [this] { OnClickYes(); });
    buttons_.Bind(NoBtn, [this] { Close(); });
}

void UIExitPanel::OnClickYes() {
    Close();
    // The popup's own object is inactive now; the quit waits a frame on the persistent engine side.
    engine::callNextFrame(nullptr, [] {
        if (QuitAction()) QuitAction()();
    });
}
