// The monkey: brickvolley-monkey plays a first run of the whole game by random taps on reachable
// buttons, drags on the board and the back key, one row of seed, language and screen shape each. A
// row fails on a crash, a lock, negative gold or stars, play controls over the menu or a flying ball
// inside a live brick, and shows the monkey's report: the fault, the last input and the replay
// command. BV_MONKEY_FRAMES sets the frames of each row (the sanitizer build plays fewer); the README
// says how to run it long.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;

struct Row {
    int seed;
    const char* lang;
    const char* screen;
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.seed << " " << r.lang << " " << r.screen;
}

// The first eight seeds of a long run (brickvolley-monkey --runs). On the code before the pause
// stepped aside for the blocker, seeds 5 and 7 locked the game (frames 1999 and 3196).
const Row kRows[] = {
    {1, "ja", "540x1170"}, {2, "ko", "768x1024"}, {3, "fr", "750x1334"}, {4, "pt", "720x1600"},
    {5, "de", "600x960"},  {6, "es", "720x1280"}, {7, "ru", "540x1170"}, {8, "it", "768x1024"},
};

int framesPerRow() {
    if (const char* v = ::getenv("BV_MONKEY_FRAMES"); v && std::atoi(v) > 0) return std::atoi(v);
#if defined(__SANITIZE_ADDRESS__)
    return 2500;  // a Debug build under the sanitizers plays several times slower
#else
    return 8000;
#endif
}

class Monkey : public ::testing::TestWithParam<Row> {};

TEST_P(Monkey, PlaysWithoutAFault) {
    const fs::path monkey = fs::read_symlink("/proc/self/exe").parent_path() / "brickvolley-monkey";
    if (!fs::exists(monkey)) GTEST_SKIP() << "no monkey beside the tests";
    const Row& r = GetParam();
    std::string tmpl = (fs::temp_directory_path() / "bv_monkey_XXXXXX").string();
    const fs::path root = ::mkdtemp(tmpl.data());
    const std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + monkey.string() + "' --out '" +
                            (root / "run").string() + "' --seed " + std::to_string(r.seed) + " --lang " + r.lang +
                            " --screen " + r.screen + " --frames " + std::to_string(framesPerRow()) + " > '" +
                            (root / "report.txt").string() + "' 2> '" + (root / "log.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(root / "report.txt");
    std::stringstream report;
    report << in.rdbuf();
    // A crash leaves no report: the input up to it is in the run's input.txt, replayable as below.
    if (rc != 0 && report.str().find("replay:") == std::string::npos)
        report << "the monkey died (status " << rc << "); replay " << (root / "run" / "input.txt") << " with LC_ALL="
               << r.lang << " brickvolley-headless --settings " << (root / "run" / "settings.json") << " --seed "
               << r.seed << " --screen " << r.screen << " --frames " << framesPerRow() << "\n";
    EXPECT_EQ(rc, 0) << report.str() << "(the run is kept in " << root << ")";
    if (rc == 0) {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Monkey, ::testing::ValuesIn(kRows), [](const auto& info) {
    return "seed" + std::to_string(info.param.seed) + "_" + info.param.lang;
});

}  // namespace
