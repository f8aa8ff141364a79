// The boot of a returning player: from a fresh engine to the main scene made active, with the title's
// deliberate 2.0 s wait taken out (the clock jumps over it in one frame). No drawing target.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "game/game_boot.hpp"
#include "app/title_scene_entry.hpp"
#include "data/user_data.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "services/service_settings.hpp"

namespace {

namespace fs = std::filesystem;

bool mainActive() {
    auto* s = engine::Engine::get().scenes().activeScene();
    return s && s->name() == TitleSceneEntry::kMainSceneName;
}

// One boot; false when the main scene did not come up.
bool bootOnce() {
    auto c = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = c.get();
    engine::Engine::reset(std::move(c));
    UserData::DetroySingleton();
    auto& e = engine::Engine::get();
    BootGame(e);
    bool skipped = false;
    for (int i = 0; i < 2000 && !mainActive(); ++i) {
        const double t0 = TitleSceneEntry::LastIntroSoundTime();
        if (!skipped && t0 >= 0) {
            clock->advance(TitleSceneEntry::kMinTitleSeconds);
            skipped = true;
        }
        clock->advance(1.0 / 70.0);
        e.runFrame();
    }
    return mainActive();
}

void BM_BootToMainScene(benchmark::State& state) {
    std::string tmpl = (fs::temp_directory_path() / "bv_bootbench_XXXXXX").string();
    const fs::path root = ::mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    // No servers: the services skip their requests.
    for (auto* url :
         {&ServiceSettings().webApiUrl, &ServiceSettings().promotionUrl, &ServiceSettings().houseBannerUrl})
        url->clear();
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    if (!bootOnce()) state.SkipWithError("the main scene did not come up");  // also makes the player
    for (auto _ : state)
        if (!bootOnce()) state.SkipWithError("the main scene did not come up");
    engine::Engine::reset();
    UserData::DetroySingleton();
    engine::setLogSink(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_BootToMainScene)->Unit(benchmark::kMillisecond);

}  // namespace
