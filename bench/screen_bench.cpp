// Frames of the game's screens with their popups open, on the headless runner's target at a tall phone's
// 1080x2340: the menu, the daily reward over it, the shop, the settings and the result screens.
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include <sstream>
#include <string>
#include <string_view>

#include "bench_support.hpp"
#include "data/data_manager.hpp"
#include "engine/core/input.hpp"
#include "engine/front/front.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/button.hpp"

using namespace engine;

namespace {

// The first active object of that name anywhere in the loaded scenes.
GameObject* findActive(GameObject* o, std::string_view name) {
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (size_t i = 0; i < o->childCount(); ++i)
        if (GameObject* f = findActive(o->child(i), name)) return f;
    return nullptr;
}
GameObject* findActive(std::string_view name) {
    auto& sm = Engine::get().scenes();
    for (auto& sc : sm.scenes())
        for (size_t i = 0; i < sc->rootCount(); ++i)
            if (GameObject* f = findActive(sc->root(i), name)) return f;
    if (Scene* p = sm.persistentScene())
        for (size_t i = 0; i < p->rootCount(); ++i)
            if (GameObject* f = findActive(p->root(i), name)) return f;
    return nullptr;
}

// A saved player past the first stages, the day's offers behind them, so that the game opens on the menu.
bool savePlayerPastTheFirstStages() {
    bench::SoftwareTarget h;
    if (!bench::bootGame(h.clock, [&h] { h.frame(); }, true)) return false;
    UserData* u = UserData::Instance();
    auto& infos = u->RecordsForTests().ThePackedUserStageInfo;
    const auto& stages = DataManager::Instance()->RawStageDataCollection.DataArray;
    infos.emplace();
    for (int i = 0; i < 3; ++i) {
        PackedUserStageInfo rec;
        rec.SetStageIndex(i);
        if (stages && i < int(stages->size()) && (*stages)[size_t(i)]) rec.SetStageID((*stages)[size_t(i)]->ID);
        rec.SetClearCount(1);
        rec.SetClearRank(3);
        infos->emplace_back(std::move(rec));
    }
    u->RecordsForTests().UpdateUserStageInfoDict();
    u->SetLogQuantity("SendFirstUserStage0", 1);
    u->SetLogQuantity("SubscriptionOpenTimeStamp", INT64_MAX / 2);
    u->RecordsForTests().ThePackedServiceData->SetDailyRewardDayResetTimeStamp(INT64_MAX / 2);
    const bool saved = u->SaveRawData();
    FileWriter::shared().flush();
    return saved;
}

enum class Screen { Menu, DailyReward, Shop, Settings, Success, Failure };

// A new player's first stages as a player plays them, in the 720x1280 layout with the runner's seed 7:
// stage 0 cleared by five aimed shots, Next, stage 1 lost to wide shots called back at once, the last
// chance declined. The success screen is up by frame 3700, the failure screen by 6700.
std::string firstStagesScript() {
    std::ostringstream s;
    int f = 560;
    for (int x : {340, 380, 300, 420, 360}) {
        s << f << " down 360 900\n" << f + 6 << " move " << (360 + x) / 2 << " 700\n" << f + 12 << " move " << x
          << " 600\n" << f + 18 << " up " << x << " 600\n";
        f += 700;
    }
    s << "3700 down 435 1064\n3702 up 435 1064\n6550 down 644 256\n6552 up 644 256\n";
    for (int i = 0, g = 4420; i < 8; ++i, g += 260)
        s << g << " down 360 900\n" << g + 6 << " move 200 895\n" << g + 12 << " move 40 890\n" << g + 18
          << " up 40 890\n" << g + 60 << " down 230 1168\n" << g + 62 << " up 230 1168\n";
    return s.str();
}

// Boots a new player on a 720x1280 target and plays the first stages until the popup of that name is up.
bool playUntil(bench::SoftwareTarget& h, std::string_view popup) {
    if (const char* data = std::getenv("XDG_DATA_HOME")) {  // no saved player: the game opens on stage 0
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(data) / "brickvolley", ec);
    }
    Engine& e = Engine::get();
    e.options().headless = true;
    e.options().seedFixed = true;
    e.options().seed = 7;
    const auto script = front::parseInputScript(firstStagesScript(), nullptr);
    if (!script) return false;
    delete Game::Current();  // the boot makes its own
    BootGame(e);
    size_t next = 0;
    for (uint64_t f = 0; f < 8000; ++f) {
        front::feedInput(e, *script, next, f, nullptr);
        h.frame();
        if (findActive(popup)) return true;
    }
    return false;
}

// A timed frame, on its own so that callgrind can count just these (--toggle-collect='*screenFrame*').
[[gnu::noinline]] void screenFrame(bench::SoftwareTarget& h) {
    h.frame();
}

// The menu of a returning player with its popup open, its tweens run out.
bool openOnTheMenu(bench::SoftwareTarget& h, Screen which, benchmark::State& state) {
    delete Game::Current();  // the boot makes its own
    BootGame(Engine::get());
    GameObject* menu = nullptr;
    for (int i = 0; i < 2000 && !(menu = findActive("ShopBtn")); ++i) {
        if (i == 200) h.clock->advance(TitleSceneEntry::kMinTitleSeconds);
        h.frame();
    }
    if (!menu) {
        state.SkipWithError("the menu did not come up");
        return false;
    }
    for (int i = 0; i < 100; ++i)
        h.frame();
    const char* button = which == Screen::Shop ? "ShopBtn" : which == Screen::Settings ? "SettingBtn" : nullptr;
    if (which == Screen::DailyReward) {  // the developer key that makes the day's reward due and opens it
        ::setenv("BV_DEV_KEYS", "1", 1);
        Engine::get().input().pushKey(digitKey(2));
        h.frame();
        ::unsetenv("BV_DEV_KEYS");
    }
    if (button) {
        GameObject* o = findActive(button);
        auto* b = o ? o->getComponent<ui::Button>() : nullptr;
        if (!b) {
            state.SkipWithError("no button to open the screen");
            return false;
        }
        b->click();
    }
    return true;
}

void BM_ScreenFrame(benchmark::State& state) {
    const auto which = static_cast<Screen>(state.range(0));
    bench::ScratchPlayer player;
    const bool result = which == Screen::Success || which == Screen::Failure;
    if (!result && !savePlayerPastTheFirstStages()) {
        state.SkipWithError("the player was not saved");
        return;
    }
    bench::SoftwareTarget h(result ? 720 : 1080, result ? 1280 : 2340);
    if (result) {
        // Played where the script's taps land, then shown on the tall phone.
        if (!playUntil(h, which == Screen::Success ? "ResultSuccess" : "ResultFailure")) {
            state.SkipWithError("the result screen did not come up");
            return;
        }
        h.resize(1080, 2340);
    } else if (!openOnTheMenu(h, which, state)) {
        return;
    }
    for (int i = 0; i < 200; ++i)  // opened, its tweens run out
        h.frame();
    // With BV_BENCH_SHOTS set to a folder, the screen is written there as PNG, to be looked at.
    if (const char* shots = std::getenv("BV_BENCH_SHOTS"))
        IMG_SavePNG(h.surface, (std::string(shots) + "/screen-" + std::to_string(state.range(0)) + ".png").c_str());
    for (auto _ : state)
        screenFrame(h);
    state.counters["items"] = render::lastItemCount();
}
BENCHMARK(BM_ScreenFrame)
    ->ArgName("screen")
    ->Arg(static_cast<int>(Screen::Menu))
    ->Arg(static_cast<int>(Screen::DailyReward))
    ->Arg(static_cast<int>(Screen::Shop))
    ->Arg(static_cast<int>(Screen::Settings))
    ->Arg(static_cast<int>(Screen::Success))
    ->Arg(static_cast<int>(Screen::Failure))
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

}  // namespace
