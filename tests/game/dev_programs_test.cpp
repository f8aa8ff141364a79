// The developer programs asked for something they cannot show say why and fail, instead of drawing
// nothing and exiting 0.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DevPrograms, AskedForNothingToShowOrANamedStageThatIsMissingTheySayWhyAndFail) {
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, which
    // then holds the real folder.
    std::string tmpl = (fs::temp_directory_path() / "bv_dev_programs_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl;
    struct Case {
        const char *env, *program, *args;
        bool ok;
        const char* says;  // in the program's output
    };
    // The cases come in contrasts: --frames alone shows nothing and fails, while adding --dump
    // succeeds. Stage 7 works, 999 is reported by its padded name stage0999, and 0 and abc are
    // reported as they were set.
    for (const Case& c : {
             Case{"", "brickvolley-gallery", "", false, "--shot"},
             Case{"", "brickvolley-popup-gallery", "--frames 3", false, "--shot"},
             Case{"", "brickvolley-gallery", "--frames 3 --dump out.json", true, ""},
             Case{"BV_BOARD_STAGE=999", "brickvolley-board", "--frames 2 --dump out.json", false, "stage0999"},
             Case{"BV_BOARD_STAGE=0", "brickvolley-board", "--frames 2 --dump out.json", false, "BV_BOARD_STAGE=0"},
             Case{"BV_BOARD_STAGE=abc", "brickvolley-board", "--frames 2 --dump out.json", false, "BV_BOARD_STAGE=abc"},
             Case{"BV_BOARD_STAGE=7", "brickvolley-board", "--frames 2 --dump out.json", true, ""},
         }) {
        // Running inside the fresh folder keeps out.json and out.txt there, and the XDG variables
        // keep the player's own files out of it. Error output is joined to the normal output, so a
        // message is found on either stream.
        const std::string cmd = "cd '" + root.string() + "' && env XDG_DATA_HOME='" + (root / "data").string() +
                                "' XDG_CACHE_HOME='" + (root / "cache").string() + "' " + c.env + " '" +
                                BV_BIN_DIR + "/" + c.program + "' " + c.args + " > out.txt 2>&1";
        // Waits for the program to end, so the output file is complete when read. Only a clean
        // exit gives 0.
        const int rc = std::system(cmd.c_str());
        std::ifstream in(root / "out.txt");
        const std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(rc == 0, c.ok) << c.env << " " << c.program << " " << c.args << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.env << " " << c.program << ": " << out;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
