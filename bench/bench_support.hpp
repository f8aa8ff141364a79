// What several benchmarks set up: the headless runner's drawing target and a game booted in a scratch
// player folder. Each benchmark makes its own, so none depends on what ran before it in the process.
#pragma once
#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "game/game_boot.hpp"
#include "game/game_services.hpp"
#include "app/title_scene_entry.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/bake_cache.hpp"
#include "engine/core/scene.hpp"
#include "data/game_settings.hpp"

namespace bench {

// A software renderer over a surface (720x1280 unless told), as the headless runner draws; a fresh engine
// on a manual clock draws into it.
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* ren = nullptr;
    engine::ManualClock* clock = nullptr;
    explicit SoftwareTarget(int w = 720, int h = 1280) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ren = SDL_CreateSoftwareRenderer(surface);
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine::Engine::reset(std::move(c));
        engine::Engine::get().renderer = ren;
        engine::bake::setTarget(ren, surface);
        engine::Engine::get().screen().resize(w, h);
    }
    ~SoftwareTarget() {
        engine::Engine::reset();
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // A new target of the new size, as the headless runner's scripted resize makes it: the new renderer
    // comes before the old one goes, so that the texture caches make their textures anew.
    void resize(int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        engine::Engine::get().renderer = r;
        engine::bake::setTarget(r, s);
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surface);
        ren = r;
        surface = s;
        engine::Engine::get().resizeScreen(w, h);
    }
    void frame(double dt = 1.0 / 70) {
        clock->advance(dt);
        engine::Engine::get().runFrame();  // the draw clears the frame, as in the headless runner
    }
};

// A scratch player folder without servers (the services skip their requests). One folder for the whole
// process, removed at its end: the settings store keeps the path it first saw.
struct ScratchPlayer {
    struct Folder {
        std::filesystem::path root;
        Folder() {
            std::string tmpl = (std::filesystem::temp_directory_path() / "bv_bench_XXXXXX").string();
            root = ::mkdtemp(tmpl.data());
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    };
    ScratchPlayer() {
        static Folder folder;
        ::setenv("XDG_DATA_HOME", (folder.root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder.root / "cache").c_str(), 1);
        for (auto* url :
             {&GameSettings::Current().webApiUrl, &GameSettings::Current().promotionUrl, &GameSettings::Current().houseBannerUrl})
            url->clear();
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
    }
    ~ScratchPlayer() {
        ResetGame();
        engine::setLogSink(nullptr);
    }
};

inline bool mainSceneActive() {
    auto* s = engine::Engine::get().scenes().activeScene();
    return s && s->name() == TitleSceneEntry::kMainSceneName;
}

// Boots the game on the current engine; `skipTitleWait` jumps the clock over the title's deliberate wait.
// Runs at most `frames` frames until the main scene is active; `step` runs one frame.
template <class Step>
bool bootGame(engine::ManualClock* clock, Step step, bool skipTitleWait, int frames = 2000) {
    delete Game::Current();  // the boot makes its own
    BootGame(engine::Engine::get());
    bool skipped = !skipTitleWait;
    for (int i = 0; i < frames && !mainSceneActive(); ++i) {
        if (!skipped && TitleSceneEntry::LastIntroSoundTime() >= 0) {
            clock->advance(TitleSceneEntry::kMinTitleSeconds);
            skipped = true;
        }
        step();
    }
    return mainSceneActive();
}

}  // namespace bench
