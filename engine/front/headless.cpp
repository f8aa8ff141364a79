#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/app_info.hpp"
#include "engine/core/log.hpp"
#include "engine/front/front.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/render/bake_cache.hpp"

namespace engine::front {

int runHeadlessShowing(int argc, char** argv, const Boot& boot) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = parseHeadlessArgs(args, &error);
    if (parsed && parsed->shots.empty() && parsed->dumps.empty() && parsed->dump.empty()) {
        const char* name = appInfo().program.c_str();
        std::fprintf(stderr,
                     "%s: draws without a window, so it shows only the shots and dumps it is asked for.\n"
                     "  Ask for one, e.g. build/bin/%s --frames 60 --shot 59:%s.png\n",
                     name, name, name);
        return 2;
    }
    return runHeadless(argc, argv, boot);
}

int runHeadless(int argc, char** argv, const Boot& boot) {
    return runHeadless(argc, argv, boot, HeadlessDriver{});
}

int runHeadless(int argc, char** argv, const Boot& boot, const HeadlessDriver& driver) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = parseHeadlessArgs(args, &error);
    if (!parsed) {
        printUsage(error);
        return 2;
    }
    const HeadlessArgs& a = *parsed;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "%s: SDL failed to start: %s\n", appInfo().program.c_str(), SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    // Draw into a plain surface with the software renderer: real pixels, no window system.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, a.width, a.height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* ren = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!ren) {
        std::fprintf(stderr, "%s: cannot create the drawing surface: %s\n", appInfo().program.c_str(), SDL_GetError());
        if (target) SDL_FreeSurface(target);
        SDL_Quit();
        return 1;
    }

    // Every clock advances by the fixed delta, so a run is deterministic.
    SystemClock sys;
    auto clock = std::make_unique<ManualClock>(sys.wallTicks());
    ManualClock* clk = clock.get();
    Engine::reset(std::move(clock));
    Engine& e = Engine::get();
    e.renderer = ren;
    bake::setTarget(ren, target);
    e.options().headless = true;
    e.options().seedFixed = a.seedFixed;
    e.options().seed = a.seed;
    e.screen().resize(a.width, a.height);
    boot(e);

    int rc = 0;
    size_t nextInput = 0;
    for (int f = 0; f < a.frames; ++f) {
        clk->advance(a.dt);
        feedInput(e, a.input, nextInput, static_cast<uint64_t>(f), [&](int w, int h) {
            // A new target of the new size; the new renderer is made before the old one goes, so that the
            // texture caches see a different renderer and make their textures anew.
            SDL_Surface* t = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Renderer* r = t ? SDL_CreateSoftwareRenderer(t) : nullptr;
            if (!r) {
                std::fprintf(stderr, "%s: cannot resize the drawing surface: %s\n", appInfo().program.c_str(),
                             SDL_GetError());
                if (t) SDL_FreeSurface(t);
                rc = 1;
                return;
            }
            e.renderer = r;
            bake::setTarget(r, t);
            SDL_DestroyRenderer(ren);
            SDL_FreeSurface(target);
            ren = r;
            target = t;
            e.resizeScreen(w, h);
        });
        if (driver.beforeFrame) driver.beforeFrame(e, f);
        e.runFrame();  // the draw clears the frame
        SDL_RenderPresent(ren);
        if (!writeOutputs(a, static_cast<uint64_t>(f),
                          [&](const std::string& file) { return IMG_SavePNG(target, file.c_str()) == 0; }))
            rc = 1;
        if (driver.afterFrame && !driver.afterFrame(e, f)) break;
    }
    if (!a.dump.empty() && !writeDump(a.dump)) rc = 1;
    Engine::reset();
    // Saves still on their way to the disk are finished before the process ends.
    FileWriter::shared().flush();
    SDL_DestroyRenderer(ren);
    SDL_FreeSurface(target);
    IMG_Quit();
    SDL_Quit();
    return rc;
}

}  // namespace engine::front
