// Start-up table load and one save of a long-playing player's state.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "game/game_services.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/key_value_store.hpp"

namespace {

namespace fs = std::filesystem;

// Times only the DataManager::Instance() call: the engine is replaced on a manual clock while
// timing is paused, and DoNotOptimize keeps the unused result from being optimised away.
void DataManagerLoadAllTables(benchmark::State& state) {
    // Log lines are dropped for the whole run, so writing them out does not count towards the
    // time.
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        state.ResumeTiming();
        benchmark::DoNotOptimize(DataManager::Instance());
    }
    engine::Engine::reset();
    engine::setLogSink(nullptr);
}

void UserDataSave1000Stages(benchmark::State& state) {
    std::string tmpl = (fs::temp_directory_path() / "bv_bench_XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's in place, hence the mutable string.
    const fs::path root = ::mkdtemp(tmpl.data());
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    engine::Engine::reset(std::make_unique<engine::ManualClock>());
    engine::KeyValueStore settings(root / "settings.json");
    UserData::Device().Settings = &settings;
    UserData::Device().UniqueId = [] { return std::string("bench"); };
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    CreateGame();
    auto* u = UserData::Instance();
    auto& stages = *u->RecordsForTests().ThePackedUserStageInfo;
    for (int i = 0; i < 1000; ++i) {
        PackedUserStageInfo s;
        s.SetStageIndex(i);
        // Counting from 10000 keeps the IDs equally long, stage10000 to stage10999, so records
        // differ little in size.
        s.SetStageID("stage" + std::to_string(10000 + i));
        s.SetClearCount(3);
        s.SetClearRank(3);
        s.SetHighScore(12000 + i);
        stages.push_back(s);
    }
    // The records were appended straight to the list, so the dictionary is updated from them once,
    // before timing starts.
    u->RecordsForTests().UpdateUserStageInfoDict();
    for (auto _ : state) {
        // Repeated on each pass so that the check below finds changed data again.
        u->PropertyChanged();
        u->CheckDirtyUserData();
    }
    // The game goes before its scratch folder is removed.
    ResetGame();
    engine::setLogSink(nullptr);
    std::error_code ec;
    // With an error code passed, a failed removal is ignored instead of throwing.
    fs::remove_all(root, ec);
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace

BENCHMARK(DataManagerLoadAllTables)->Unit(benchmark::kMillisecond);
BENCHMARK(UserDataSave1000Stages)->Unit(benchmark::kMicrosecond);
