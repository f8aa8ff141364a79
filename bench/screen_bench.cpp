// Frames of the game's screens with their popups open, on the headless runner's target at a tall phone's
// 1080x2340: the menu, the daily reward over it, the shop and the settings.
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>

#include <string>
#include <string_view>

#include "bench_support.hpp"
#include "data/data_manager.hpp"
#include "engine/core/input.hpp"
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

enum class Screen { Menu, DailyReward, Shop, Settings };

// A timed frame, on its own so that callgrind can count just these (--toggle-collect='*screenFrame*').
[[gnu::noinline]] void screenFrame(bench::SoftwareTarget& h) {
    h.frame();
}

void BM_ScreenFrame(benchmark::State& state) {
    const auto which = static_cast<Screen>(state.range(0));
    bench::ScratchPlayer player;
    if (!savePlayerPastTheFirstStages()) {
        state.SkipWithError("the player was not saved");
        return;
    }
    bench::SoftwareTarget h(1080, 2340);
    delete Game::Current();  // the boot makes its own
    BootGame(Engine::get());
    GameObject* menu = nullptr;
    for (int i = 0; i < 2000 && !(menu = findActive("ShopBtn")); ++i) {
        if (i == 200) h.clock->advance(TitleSceneEntry::kMinTitleSeconds);
        h.frame();
    }
    if (!menu) {
        state.SkipWithError("the menu did not come up");
        return;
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
            return;
        }
        b->click();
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
    ->Iterations(150)
    ->Unit(benchmark::kMillisecond);

}  // namespace
