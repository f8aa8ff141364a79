#pragma once
// A player session in the real game, run by brickvolley-headless: a saved player past stage 0 with
// the day's reward and the day's membership offer behind them (so the menu shows on its own), and the
// taps so far. Each step reads the next button from the previous run's dump and taps it by name;
// every run replays the same session from the start, so the runs stay deterministic.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../app/headless_taps.hpp"
#include "engine/core/app_info.hpp"
#include "engine/io/file_writer.hpp"
#include "meta_fixture.hpp"
#include "offline_settings.hpp"

namespace metatest {

class HeadlessSession : public ::testing::Test {
protected:
    using json = nlohmann::json;

    fs::path root;
    std::ostringstream input;
    std::string env;  // extra "NAME=value " words for every run
    json settings = json::object();  // over the offline settings of every run
    std::string screen = "720x1280";
    std::string extraArgs;  // more runner options, as they go on the command line

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "bv_session_XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // `more` changes the saved player before it is written (a reward due, a language...).
    void save(int64_t gold, const std::function<void(UserData&)>& more = {}) {
        Menu m;
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        const std::string folder = engine::appInfo().folderName;
        engine::appInfo().folderName = "brickvolley";
        auto* u = m.player();
        m.clearStages(3, 3);
        u->SetCurrencyQuantity(0, gold);
        u->SetLogQuantity("SendFirstUserStage0", 1);
        u->SetLogQuantity("SubscriptionOpenTimeStamp", INT64_MAX / 2);
        u->RecordsForTests().ThePackedServiceData->SetDailyRewardDayResetTimeStamp(INT64_MAX / 2);
        if (more) more(*u);
        ASSERT_TRUE(u->SaveRawData());
        engine::FileWriter::shared().flush();
        engine::appInfo().folderName = folder;
    }

    // The game's data folder; a run that does not keep its saves plays on `scratch`, a copy of it.
    fs::path data() const { return root / "data"; }

    // Runs the game from the saved state with the taps so far; `keep` runs on the data folder itself
    // (the session's saves stay), otherwise on a copy. With BV_SHOT_DIR set, `shot` keeps the last frame.
    json run(int frames, const std::string& shot = "", bool keep = false) {
        const fs::path folder = keep ? data() : root / "scratch";
        if (!keep) {
            std::error_code ec;
            fs::remove_all(folder, ec);
            fs::copy(data(), folder, fs::copy_options::recursive);
        }
        std::ofstream(root / "input.txt") << input.str();
        const fs::path runner = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-headless";
        std::string shotArg;
        if (const char* dir = ::getenv("BV_SHOT_DIR"); dir && !shot.empty())
            shotArg = " --shot " + std::to_string(frames - 1) + ":'" + (fs::path(dir) / shot).string() + "'";
        const std::string cmd = "env " + env + "XDG_DATA_HOME='" + folder.string() + "' XDG_CACHE_HOME='" +
                                (root / "cache").string() + "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                runner.string() + "' --frames " + std::to_string(frames) + " --seed 7 --screen " + screen +
                                offline::option(root / "settings.json", settings) + " --input '" +
                                (root / "input.txt").string() + "'" + shotArg + extraArgs + " --dump '" +
                                (root / "dump.json").string() + "' > '" + (root / "run.log").string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << root / "run.log";
        std::ifstream f(root / "dump.json");
        return f ? json::parse(f, nullptr, false) : json::object();
    }

    // The visible texts whose path holds `within`, in the dump's order.
    static std::vector<std::string> texts(const json& dump, const std::string& within) {
        std::vector<std::string> out;
        for (const auto& t : dump.value("texts", json::array()))
            if (t.value("path", "").find(within) != std::string::npos) out.push_back(t.value("text", ""));
        return out;
    }
    // The reachable buttons of that name whose path holds `within`, top first.
    static std::vector<json> buttons(const json& dump, const std::string& name, const std::string& within = "") {
        std::vector<json> out;
        for (const auto& b : dump.value("buttons", json::array()))
            if (b.value("name", "") == name && b.value("reachable", false) &&
                b.value("path", "").find(within) != std::string::npos)
                out.push_back(b);
        std::sort(out.begin(), out.end(), [](const json& a, const json& b) { return a["center"][1] < b["center"][1]; });
        return out;
    }
    // The reachable buttons of that name in reading order: the top row first, left to right in a row.
    static std::vector<json> buttonsInReadingOrder(const json& dump, const std::string& name) {
        std::vector<json> out = buttons(dump, name);
        std::sort(out.begin(), out.end(), [](const json& a, const json& b) {
            return a["center"][1] != b["center"][1] ? a["center"][1] < b["center"][1] : a["center"][0] < b["center"][0];
        });
        return out;
    }
    void tap(int frame, const json& button) {
        const int x = int(button["center"][0].get<double>()), y = int(button["center"][1].get<double>());
        headless::writeTap(input, frame, x, y);
    }
    // Taps the first (top) reachable button of that name; fails the test when there is none.
    bool tapFirst(int frame, const json& dump, const std::string& name, const std::string& within = "", size_t nth = 0) {
        const auto found = buttons(dump, name, within);
        EXPECT_GT(found.size(), nth) << name << " in " << within << " at frame " << frame << ": "
                                     << dump.value("buttons", json::array()).dump();
        if (found.size() <= nth) return false;
        tap(frame, found[nth]);
        return true;
    }
    // The localization keys of the visible texts whose path holds `within`.
    static std::vector<std::string> textKeys(const json& dump, const std::string& within) {
        std::vector<std::string> out;
        for (const auto& t : dump.value("texts", json::array()))
            if (t["key"].is_string() && t.value("path", "").find(within) != std::string::npos)
                out.push_back(t["key"].get<std::string>());
        return out;
    }
};

}  // namespace metatest
