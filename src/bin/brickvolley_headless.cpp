// The game without a window. Besides the runner's own options it takes --settings FILE: every build
// setting (servers, keys, app id, the device's country) comes from FILE instead of the baked one (tests
// point the services at a loopback server, or play another country).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/front/front.hpp"
#include "game/game_boot.hpp"
#include "data/game_settings.hpp"

int main(int argc, char** argv) {
    NameTheGame("brickvolley-headless");
    std::vector<char*> args;
    std::string settingsFile;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--settings") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brickvolley-headless: --settings needs a file\n");
                return 2;
            }
            settingsFile = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    if (!settingsFile.empty()) {
        auto settings = GameSettings::fromFile(settingsFile);
        if (!settings.problems.empty()) {
            std::fprintf(stderr, "brickvolley-headless: %s: %s\n", settingsFile.c_str(),
                         settings.problems.front().c_str());
            return 2;
        }
        GameSettings::Current() = std::move(settings);
        // Every build setting follows the file: the device's app id and country too.
        NameTheGame("brickvolley-headless");
    }
    return engine::front::runHeadless(static_cast<int>(args.size()), args.data(),
                                      [](engine::Engine& e) { BootGame(e); });
}
