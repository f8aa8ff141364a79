#include "engine/front/sdl_input.hpp"

namespace engine::front {

namespace {
// Finger ids are 64-bit; the mouse is pointer 0, fingers 1 and up.
int fingerId(SDL_FingerID f) {
    // The cast to unsigned comes first so that a negative id cannot give a negative remainder. The
    // result lies in 1 to 1000000 and so never meets the mouse's 0.
    return 1 + static_cast<int>(static_cast<uint64_t>(f) % 1000000);
}
}  // namespace

bool handleSdlEvent(Engine& e, const SDL_Event& ev, SDL_Renderer* renderer) {
    Screen& s = e.screen();
    switch (ev.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
            e.input().pushPointer(
                {ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
                 s.pixelToLayout({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)})});
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !(ev.motion.state & SDL_BUTTON_LMASK)) break;
            e.input().pushPointer(
                {PointerEvent::Kind::Move, 0,
                 s.pixelToLayout({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)})});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto kind = ev.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                        : ev.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                  : PointerEvent::Kind::Move;
            Vec2 px{ev.tfinger.x * static_cast<float>(s.pixelWidth),
                    ev.tfinger.y * static_cast<float>(s.pixelHeight)};
            e.input().pushPointer({kind, fingerId(ev.tfinger.fingerId), s.pixelToLayout(px)});
            break;
        }
        case SDL_KEYDOWN:
            if (ev.key.repeat) break;
            switch (ev.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    e.input().pushKey(Key::Back);
                    break;
                case SDLK_SPACE:
                    e.input().pushKey(Key::Space);
                    break;
                default:
                    if (ev.key.keysym.sym >= SDLK_0 && ev.key.keysym.sym <= SDLK_9)
                        e.input().pushKey(digitKey(ev.key.keysym.sym - SDLK_0));
            }
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    e.setPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    e.setPaused(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int w = 0, h = 0;
                    if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) == 0) e.resizeScreen(w, h);
                    break;
                }
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            e.setPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            e.setPaused(false);
            break;
    }
    return true;
}

}  // namespace engine::front
