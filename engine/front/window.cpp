#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/app_info.hpp"
#include "engine/core/log.hpp"
#include "engine/front/front.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/front/sdl_input.hpp"

namespace engine::front {

namespace {
int noDisplay(const char* why) {
    const char* name = appInfo().program.c_str();
    std::fprintf(stderr,
                 "%s: no display available (%s).\n"
                 "  Run the headless runner instead (build/bin/%s-headless --frames 300 --shot "
                 "299:shot.png),\n"
                 "  or start it under a virtual display: xvfb-run build/bin/%s\n",
                 name, why, name, name);
    return 2;
}
}  // namespace

int runWindow(int argc, char** argv, const Boot& boot) {
    (void)argc;
    (void)argv;
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return noDisplay(SDL_GetError());
    // SDL falls back to its offscreen driver when no display answers: nobody would see that window.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        return noDisplay("no X11 or Wayland display was found");
    }
    SDL_DisplayMode mode{};
    int winH = 900;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) winH = std::min(1280, mode.h * 85 / 100);
    int winW = winH * 9 / 16;
    SDL_Window* win = SDL_CreateWindow(appInfo().title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW,
                                       winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        std::string why = SDL_GetError();
        SDL_Quit();
        return noDisplay(why.c_str());
    }
    // Presents in step with the display where the renderer offers it; otherwise the loop sleeps.
    SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!ren) {
        std::fprintf(stderr, "%s: cannot create a renderer: %s\n", appInfo().program.c_str(), SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_Quit();
        return 1;
    }
    SDL_DisableScreenSaver();
    IMG_Init(IMG_INIT_PNG);

    Engine::reset();
    Engine& e = Engine::get();
    e.renderer = ren;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren, &w, &h);
    e.screen().resize(w, h);
    boot(e);

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    bool running = true;
    while (running) {
        uint64_t begin = SDL_GetPerformanceCounter();
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (!handleSdlEvent(e, ev, ren)) running = false;
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        e.runFrame();
        SDL_RenderPresent(ren);
        // The rest of the frame is slept out (never spun). A synced present has mostly waited it out already;
        // some renderers claim a synced present and do not wait.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / freq;
        const double frameSeconds = 1.0 / std::max(1, e.options().targetFrameRate);
        if (spent < frameSeconds) SDL_Delay(static_cast<uint32_t>((frameSeconds - spent) * 1000.0));
    }
    Engine::reset();
    // Saves still on their way to the disk are finished before the process ends.
    FileWriter::shared().flush();
    Engine::get().renderer = nullptr;
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    IMG_Quit();
    SDL_Quit();
    return 0;
}

}  // namespace engine::front
