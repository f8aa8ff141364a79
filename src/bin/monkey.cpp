// brickvolley-monkey: the whole game played by random input, frame by frame, through the headless
// runner: taps on the buttons the player can reach, drags on the board and the back key. A run fails
// on a crash, on 2000 frames with no reachable button and no board to shoot on, on gold or stars below
// zero, on a play control reachable over the menu, and on a flying ball's centre inside a live brick.
// Every input goes to DIR/input.txt as it is made, so a failed run replays in brickvolley-headless
// with the command the monkey prints.
//
//   brickvolley-monkey --out DIR [--seed N] [--lang KEY] [--screen WxH] [--frames N]
//   brickvolley-monkey --out DIR --runs K [--seed N] [--frames N]   K runs, seeds N.., each in its own
//                                                                    process over the table of
//                                                                    languages and screens
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_dump.hpp"
#include "board/object_ball.hpp"
#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "data/asset_path.hpp"
#include "data/game_settings.hpp"
#include "engine/core/time.hpp"
#include "engine/front/front.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/ui/ui_dump.hpp"
#include "game/game_boot.hpp"
#include "stage/game_manager.hpp"
#include "stage/hud/ui_game_main_panel.hpp"
#include "stage/play_dump.hpp"
#include "stage/popups/ui_game_pause_popup_panel.hpp"
#include "stage/stage_scene_instances.hpp"

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr int kLockFrames = 2000;
const char* const kLanguages[] = {"en", "ja", "ko", "fr", "pt", "de", "es", "ru", "it", "th", "id", "vi", "zhs", "zht"};
// Phone and tablet shapes at modest sizes: the shape moves the layout, the size only costs drawing time.
const char* const kScreens[] = {"720x1280", "540x1170", "768x1024", "750x1334", "720x1600", "600x960"};

struct Options {
    uint64_t seed = 1;
    std::string lang = "en";
    std::string screen = "720x1280";
    int frames = 6000;
    int runs = 0;
    fs::path out;
};

std::string locale(const std::string& key) {
    if (key == "zhs") return "zh_CN.UTF-8";
    if (key == "zht") return "zh_TW.UTF-8";
    return key + ".UTF-8";
}

// One gesture spread over frames: each step is a script line.
struct Step {
    int frame;
    std::string line;  // "down X Y", "move X Y", "up X Y" or "key back"
};

class Monkey {
public:
    Monkey(const Options& o, std::ofstream& script) : o_(o), rng_(o.seed * 0x9E3779B97F4A7C15ull + 1), script_(script) {}

    void before(engine::Engine& e, int f) {
        if (queue_.empty() && f >= nextAt_) plan(f);
        while (!queue_.empty() && queue_.front().frame == f) {
            const Step s = queue_.front();
            queue_.erase(queue_.begin());
            script_ << f << " " << s.line << "\n" << std::flush;
            last_.push_back(std::to_string(f) + " " + s.line);
            if (last_.size() > 12) last_.erase(last_.begin());
            std::istringstream in(s.line);
            std::string kind;
            float x = 0, y = 0;
            in >> kind >> x >> y;
            if (kind == "key") {
                e.input().pushKey(engine::Key::Back);
                continue;
            }
            const auto k = kind == "down" ? engine::PointerEvent::Kind::Down
                           : kind == "move" ? engine::PointerEvent::Kind::Move
                                            : engine::PointerEvent::Kind::Up;
            e.input().pushPointer({k, 0, {x, y}});
        }
    }

    // False, with the reason in failure(), when the frame shows a fault.
    bool after(int f) {
        buttons_ = engine::ui::dumpButtons();
        const json app = DumpAppState();
        const json play = DumpPlayState();
        if (app.value("gold", 0) < 0 || app.value("stars", 0) < 0)
            return fail(f, "gold or stars below zero: " + app.dump());
        const std::string scene = app.value("scene", "");
        // The board takes a shot: bricks placed, nothing over it but a tutorial (which a touch closes).
        popupOpen_ = false;
        for (const auto& p : app["popups"])
            if (p.get<std::string>().rfind("Tuto", 0) != 0) popupOpen_ = true;
        playable_ = scene == "Game" && play.value("world", "") == "AllBallReady" && play.value("blocker", 1) == 0 &&
                    engine::Time::timeScale() > 0 && !popupOpen_;
        bool any = false;
        for (const auto& b : buttons_)
            if (b.value("reachable", false) && b.value("interactable", false)) {
                any = true;
                if (scene == "Main" && isPlayControl(b.value("path", "")))
                    return fail(f, "a play control is reachable over the menu: " + b.dump());
            }
        stuck_ = any || playable_ ? 0 : stuck_ + 1;
        if (stuck_ >= kLockFrames)
            return fail(f, std::to_string(kLockFrames) + " frames with no reachable button and no playable board: " +
                               app.dump() + " " + play.value("world", "") + " blocker " +
                               std::to_string(play.value("blocker", -1)));
        if (std::string why = ballInBrick(); !why.empty()) return fail(f, why);
        if (trace_ && f % 250 == 0)
            std::printf("[%d] %s %s stage %d blocker %d popups %s buttons %d\n", f, scene.c_str(),
                        play.value("world", "").c_str(), play.value("stage", -1), play.value("blocker", -1),
                        app["popups"].dump().c_str(), any ? 1 : 0);
        return true;
    }

    const std::string& failure() const { return failure_; }
    const std::vector<std::string>& lastInput() const { return last_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

    void plan(int f) {
        int at = f + 1;
        std::vector<json> targets;
        // Mostly the player sits an ad out rather than closing it (a closed rewarded ad pays nothing).
        const bool watchAds = pick(10) != 0;
        for (const auto& b : buttons_)
            if (b.value("reachable", false) && b.value("interactable", false) &&
                !(watchAds && b.value("path", "").find("AdCard") != std::string::npos))
                targets.push_back(b);
        const int roll = pick(100);
        // The back key is a phone's reflex: over anything, and more so when something covers the game.
        if (roll < (popupOpen_ || targets.size() <= 1 ? 30 : 12)) {
            queue_.push_back({at, "key back"});
        } else if (playable_ && (roll < 50 || targets.empty())) {
            // A drag from the lower board toward a random point above it, released at the end.
            const float w = 720, h = 1280;  // the layout the buttons' centres are given in
            const int x0 = int(uniform(0.2f, 0.8f) * w), y0 = int(uniform(0.55f, 0.75f) * h);
            const int x1 = int(uniform(0.02f, 0.98f) * w), y1 = int(uniform(0.15f, 0.6f) * h);
            const int n = 2 + pick(6);
            queue_.push_back({at, "down " + std::to_string(x0) + " " + std::to_string(y0)});
            for (int i = 1; i <= n; ++i) {
                const float t = float(i) / n;
                queue_.push_back({at + 3 * i, "move " + std::to_string(int(x0 + (x1 - x0) * t)) + " " +
                                                  std::to_string(int(y0 + (y1 - y0) * t))});
            }
            queue_.push_back({at + 3 * n + 1, "up " + std::to_string(x1) + " " + std::to_string(y1)});
        } else if (!targets.empty()) {
            const json& b = targets[pick(int(targets.size()))];
            const std::string p = std::to_string(int(std::lround(b["center"][0].get<double>()))) + " " +
                                  std::to_string(int(std::lround(b["center"][1].get<double>())));
            queue_.push_back({at, "down " + p});
            queue_.push_back({at + 2, "up " + p});
        }
        const int last = queue_.empty() ? at : queue_.back().frame;
        // Mostly quick, now and then a longer look, rarely the phone put down for a while.
        const int mood = pick(20);
        nextAt_ = last + 2 + (mood == 0 ? 300 + pick(700) : mood < 5 ? pick(200) : pick(40));
    }

    // Buttons of the heads-up display and of the popups over play.
    bool isPlayControl(const std::string& path) {
        auto* play = StageSceneInstances::Instance();
        if (!play) return false;
        for (engine::Component* c : {static_cast<engine::Component*>(play->TheUIGameMainPanel.get()),
                                     static_cast<engine::Component*>(play->TheUIGamePausePopupPanel.get())}) {
            if (!c) continue;
            const std::string root = engine::ui::objectPath(c->gameObject());
            if (path.compare(0, root.size(), root) == 0) return true;
        }
        return false;
    }

    std::string ballInBrick() {
        GameManager* gm = GameManager::Instance();
        KLWorld* w = gm ? gm->TheWorld.get() : nullptr;
        if (!w) return "";
        for (const auto& br : w->AllBalls) {
            ObjectBall* ball = br.get();
            if (!ball || ball->TheState != ObjectBall::State::Shooting || !ball->gameObject()->activeInHierarchy())
                continue;
            const engine::Vec2 c = ball->transform().position().xy();
            for (const auto& kr : w->AllBricks) {
                ObjectBrick* b = kr.get();
                if (!b || b->IsDestroying || b->IsItem() || b->HealthPoint <= 0 || !b->TheCollider ||
                    !b->TheCollider->inWorld() || !b->gameObject()->activeInHierarchy())
                    continue;
                if (b->TheState != ObjectBrick::State::Ready && b->TheState != ObjectBrick::State::Hit) continue;
                if (inside(b->TheCollider->worldPoints(), c))
                    return "a flying ball's centre (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                           ") is inside the live brick " + b->DataID + " at (" + std::to_string(b->HorzIndex) + ", " +
                           std::to_string(b->VertIndex) + ")";
            }
        }
        return "";
    }

    // Strictly inside a closed outline, by more than a hair (a ball resting on an edge is outside).
    static bool inside(const std::vector<engine::Vec2>& poly, engine::Vec2 p) {
        if (poly.size() < 3) return false;
        constexpr float kHair = 1e-3f;
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const engine::Vec2 a = poly[j], b = poly[i];
            const engine::Vec2 ab = b - a;
            const float len2 = engine::Vec2::dot(ab, ab);
            const float t = len2 > 0 ? std::clamp(engine::Vec2::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
            if ((p - (a + ab * t)).length() < kHair) return false;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
        }
        return in;
    }

    bool fail(int f, const std::string& why) {
        failure_ = "frame " + std::to_string(f) + ": " + why;
        return false;
    }

    Options o_;
    std::mt19937_64 rng_;
    std::ofstream& script_;
    std::vector<Step> queue_;
    int nextAt_ = 0;
    json buttons_ = json::array();
    bool playable_ = false, popupOpen_ = false;
    int stuck_ = 0;
    bool trace_ = std::getenv("BV_MONKEY_TRACE") != nullptr;
    std::string failure_;
    std::vector<std::string> last_;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return false;
        ++i;
        if (k == "--seed")
            o.seed = std::strtoull(v, nullptr, 10);
        else if (k == "--lang")
            o.lang = v;
        else if (k == "--screen")
            o.screen = v;
        else if (k == "--frames")
            o.frames = std::atoi(v);
        else if (k == "--runs")
            o.runs = std::atoi(v);
        else if (k == "--out")
            o.out = v;
        else
            return false;
    }
    return !o.out.empty() && o.frames > 0;
}

// The baked settings with every server pointed where nobody listens.
bool writeSettings(const fs::path& file) {
    std::ifstream in(assetPath("config/settings.json"));
    json s = json::parse(in, nullptr, false);
    if (s.is_discarded() || !s.contains("servers")) return false;
    for (auto& [name, url] : s["servers"].items()) url = "http://127.0.0.1:1";
    std::ofstream(file) << s.dump(2);
    return true;
}

int oneRun(const Options& o) {
    std::error_code ec;
    fs::remove_all(o.out / "data", ec);
    fs::remove_all(o.out / "cache", ec);
    fs::create_directories(o.out);
    const fs::path settingsFile = o.out / "settings.json";
    NameTheGame("brickvolley-headless");
    if (!writeSettings(settingsFile)) {
        std::fprintf(stderr, "brickvolley-monkey: cannot read the baked settings\n");
        return 2;
    }
    GameSettings::Current() = GameSettings::fromFile(settingsFile);
    NameTheGame("brickvolley-headless");
    ::setenv("XDG_DATA_HOME", (o.out / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (o.out / "cache").c_str(), 1);
    ::setenv("LC_ALL", locale(o.lang).c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::ofstream script(o.out / "input.txt");
    script << "# brickvolley-monkey --seed " << o.seed << " --lang " << o.lang << " --screen " << o.screen << "\n";
    Monkey monkey(o, script);
    int lastFrame = 0;
    bool failed = false;
    engine::front::HeadlessDriver driver;
    driver.beforeFrame = [&](engine::Engine& e, int f) { monkey.before(e, f); };
    driver.afterFrame = [&](engine::Engine&, int f) {
        lastFrame = f;
        failed = !monkey.after(f);
        return !failed;
    };
    const std::string frames = std::to_string(o.frames), seed = std::to_string(o.seed);
    std::vector<std::string> args = {"brickvolley-monkey", "--frames", frames, "--seed", seed, "--screen", o.screen};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const int rc = engine::front::runHeadless(int(argv.size()), argv.data(), [](engine::Engine& e) { BootGame(e); },
                                              driver);
    if (rc != 0) return rc;
    if (!failed) {
        std::printf("monkey seed %llu %s %s: %d frames, no fault\n", (unsigned long long)o.seed, o.lang.c_str(),
                    o.screen.c_str(), o.frames);
        return 0;
    }
    std::printf("monkey seed %llu %s %s: %s\nthe last input:\n", (unsigned long long)o.seed, o.lang.c_str(),
                o.screen.c_str(), monkey.failure().c_str());
    for (const auto& l : monkey.lastInput()) std::printf("  %s\n", l.c_str());
    std::printf("replay: env XDG_DATA_HOME=$(mktemp -d) XDG_CACHE_HOME=$(mktemp -d) LC_ALL=%s brickvolley-headless "
                "--settings '%s' --seed %llu --screen %s --frames %d --input '%s' --dump end.json\n",
                locale(o.lang).c_str(), settingsFile.c_str(), (unsigned long long)o.seed, o.screen.c_str(),
                lastFrame + 1, (o.out / "input.txt").c_str());
    std::fflush(stdout);
    return 1;
}

// K runs, each in a child process of its own (a fresh engine and data folder), over the table.
int manyRuns(const Options& o, const char* self) {
    int failedRuns = 0;
    for (int i = 0; i < o.runs; ++i) {
        Options r = o;
        r.runs = 0;
        r.seed = o.seed + i;
        r.lang = kLanguages[r.seed % std::size(kLanguages)];
        r.screen = kScreens[r.seed % std::size(kScreens)];
        r.out = o.out / ("run" + std::to_string(r.seed));
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string seed = std::to_string(r.seed), frames = std::to_string(r.frames);
            ::execl(self, self, "--out", r.out.c_str(), "--seed", seed.c_str(), "--lang", r.lang.c_str(), "--screen",
                    r.screen.c_str(), "--frames", frames.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            std::printf("monkey seed %llu %s %s: crashed (signal %d); the input so far is in %s\n",
                        (unsigned long long)r.seed, r.lang.c_str(), r.screen.c_str(), WTERMSIG(status),
                        (r.out / "input.txt").c_str());
            ++failedRuns;
        } else if (WEXITSTATUS(status) != 0) {
            ++failedRuns;
        } else {
            std::error_code ec;
            fs::remove_all(r.out, ec);
        }
    }
    std::printf("monkey: %d of %d runs failed\n", failedRuns, o.runs);
    return failedRuns ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: brickvolley-monkey --out DIR [--seed N] [--lang KEY] [--screen WxH] [--frames N] "
                     "[--runs K]\n");
        return 2;
    }
    if (o.runs > 0) return manyRuns(o, "/proc/self/exe");
    return oneRun(o);
}
