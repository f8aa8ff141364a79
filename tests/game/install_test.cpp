// `cmake --install --strip`, as the README says, gives a tree of stripped programs that plays from any
// working directory, with no path of the build in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "offline_settings.hpp"

namespace {

namespace fs = std::filesystem;

// Reads bytes unchanged, as it is used on the program file too. A file that cannot be opened gives
// an empty string, so callers have to check for content themselves.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Install, TheInstalledGameFindsItsAssetsFromAnotherFolder) {
    std::string tmpl = (fs::temp_directory_path() / "bv_install_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl, prefix = root / "prefix", elsewhere = root / "elsewhere";
    struct Cleanup {
        fs::path d;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(d, ec);
        }
    } cleanup{root};
    fs::create_directories(elsewhere);

    const std::string install = std::string("'") + BV_CMAKE + "' --install '" + BV_BUILD_DIR + "' --strip --prefix '" +
                                prefix.string() + "' > '" + (root / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << readFile(root / "install.log");
    const fs::path game = prefix / "bin" / "brickvolley-headless";
    ASSERT_TRUE(fs::exists(game));
    ASSERT_TRUE(fs::exists(prefix / "bin" / "brickvolley"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "brickvolley" / "assets" / "config" / "settings.json"));
    const std::string program = readFile(game);
    EXPECT_EQ(program.find(std::string(BV_BUILD_DIR) + "/assets"), std::string::npos)
        << "the program still names the build's asset folder";
    // The debug information stays in the build tree (it is most of a default build's program).
    EXPECT_EQ(program.find(".debug_info"), std::string::npos);
    EXPECT_EQ(program.find(".symtab"), std::string::npos);

    // A first run plays stage 0: its bricks come from the installed stage map.
    const std::string run = "cd '" + elsewhere.string() + "' && XDG_DATA_HOME='" + (root / "data").string() +
                            "' XDG_CACHE_HOME='" + (root / "cache").string() + "' '" + game.string() +
                            "' --frames 400 --seed 7" + offline::option(root / "settings.json") +
                            " --dump dump.json > run.log 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << readFile(elsewhere / "run.log");
    const std::string log = readFile(elsewhere / "run.log");
    EXPECT_EQ(log.find("no asset folder"), std::string::npos) << log;
    EXPECT_EQ(log.find("is missing"), std::string::npos) << log;
    const auto dump = nlohmann::json::parse(readFile(elsewhere / "dump.json"), nullptr, false);
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump.value("scene", ""), "Game");
    ASSERT_TRUE(dump.contains("bricks"));
    EXPECT_FALSE(dump["bricks"].empty());
}
