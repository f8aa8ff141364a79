#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// The frame as the window's renderer drew it, before it is presented.
bool saveShot(SDL_Renderer* ren, const std::string& file) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(ren, &w, &h) != 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
}  // namespace

int runWindow(int argc, char** argv, const Boot& boot) {
    std::vector<std::string> args;
    std::string frameTimesFile;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--frame-times") {
            if (i + 1 >= argc) {
                printUsage("--frame-times needs a file", " [--frame-times FILE]");
                return 2;
            }
            frameTimesFile = argv[++i];
            continue;
        }
        args.emplace_back(argv[i]);
    }
    std::string error;
    auto parsed = parseHeadlessArgs(args, &error);
    if (!parsed) {
        printUsage(error, " [--frame-times FILE]");
        return 2;
    }
    const HeadlessArgs& a = *parsed;
    const bool sized = std::find(args.begin(), args.end(), "--screen") != args.end();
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
    if (sized) {
        winW = a.width;
        winH = a.height;
    }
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

    // A run of --frames steps a fixed clock like the headless runner, so that the two draw the same frames.
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    ManualClock* fixed = nullptr;
    if (a.framesGiven) {
        auto manual = std::make_unique<ManualClock>(SystemClock().wallTicks());
        fixed = manual.get();
        clock = std::move(manual);
    }
    Engine::reset(std::move(clock));
    Engine& e = Engine::get();
    e.renderer = ren;
    e.options().seedFixed = a.seedFixed;
    e.options().seed = a.seed;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren, &w, &h);
    e.screen().resize(w, h);
    // Which renderer SDL chose decides how images are sampled: said once, for reports and checks.
    if (SDL_RendererInfo info{}; SDL_GetRendererInfo(ren, &info) == 0)
        std::fprintf(stderr, "%s: window %dx%d, renderer %s\n", appInfo().program.c_str(), w, h, info.name);
    boot(e);

    std::ofstream frameTimes;
    if (!frameTimesFile.empty()) {
        frameTimes.open(frameTimesFile);
        if (!frameTimes) std::fprintf(stderr, "%s: cannot write %s\n", appInfo().program.c_str(), frameTimesFile.c_str());
        frameTimes << "# frame, main-thread milliseconds: events and frame, present\n";
    }
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    int rc = 0;
    size_t nextInput = 0;
    bool running = true;
    for (uint64_t f = 0; running && (!fixed || f < static_cast<uint64_t>(a.frames)); ++f) {
        uint64_t begin = SDL_GetPerformanceCounter();
        if (fixed) fixed->advance(a.dt);
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (!handleSdlEvent(e, ev, ren)) running = false;
        feedInput(e, a.input, nextInput, f, [&](int w, int h) {
            // The window system answers with a size change event, handled as a player's resize is.
            SDL_SetWindowSize(win, w, h);
            SDL_PumpEvents();
            while (SDL_PollEvent(&ev))
                if (!handleSdlEvent(e, ev, ren)) running = false;
        });
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        e.runFrame();
        if (!writeOutputs(a, f, [&](const std::string& file) { return saveShot(ren, file); })) rc = 1;
        uint64_t drawn = SDL_GetPerformanceCounter();
        SDL_RenderPresent(ren);
        uint64_t presented = SDL_GetPerformanceCounter();
        if (frameTimes.is_open())
            frameTimes << f << " " << static_cast<double>(drawn - begin) / freq * 1000.0 << " "
                       << static_cast<double>(presented - drawn) / freq * 1000.0 << "\n";
        if (fixed) continue;
        // The rest of the frame is slept out (never spun). A synced present has mostly waited it out already;
        // some renderers claim a synced present and do not wait.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / freq;
        const double frameSeconds = 1.0 / std::max(1, e.options().targetFrameRate);
        if (spent < frameSeconds) SDL_Delay(static_cast<uint32_t>((frameSeconds - spent) * 1000.0));
    }
    if (!a.dump.empty() && !writeDump(a.dump)) rc = 1;
    Engine::reset();
    // Saves still on their way to the disk are finished before the process ends.
    FileWriter::shared().flush();
    Engine::get().renderer = nullptr;
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    IMG_Quit();
    SDL_Quit();
    return rc;
}

}  // namespace engine::front
