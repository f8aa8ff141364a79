#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "offline_settings.hpp"

TEST(HeadlessRunner, WritesAFullSizeShotAndADump) {
    // Its own data folder: a run must never touch the player's real one.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bv_headless_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    struct Cleanup {
        std::filesystem::path d;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    } cleanup{dir};
    auto png = dir / "a.png", dump = dir / "a.json";
    std::string cmd = "XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CACHE_HOME='" +
                      (dir / "cache").string() + "' " + std::string(BV_BIN_DIR) +
                      "/brickvolley-headless --frames 30" + offline::option(dir / "settings.json") + " --shot 29:" + png.string() + " --dump " +
                      dump.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    SDL_FreeSurface(s);
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["frame"], 30);
}

TEST(HeadlessRunner, RejectsBadArgumentsWithAUsageLine) {
    std::string cmd = std::string(BV_BIN_DIR) + "/brickvolley-headless --frames nope > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}
