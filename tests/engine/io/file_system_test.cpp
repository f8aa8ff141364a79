/*
 * Checks where the engine puts its folders and how it reads, writes, deletes and sets aside files
 * in them. Each test makes its own temporary folders first, and the folder functions read the
 * environment on each call, so a test can change a variable and see the effect at once. A write
 * either replaces the whole file or leaves the old one as it was, which the fault tests check one
 * stage at a time.
 */
#include "engine/io/file_system.hpp"
#include "engine/core/app_info.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/test_folders.hpp"

namespace fs = std::filesystem;

namespace {

// Counts folders as well as files, so a leftover of either kind raises the number.
int filesIn(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

}  // namespace

TEST(FileSystem, FoldersFollowXdgAndAreCreated) {
    TestFolders t;
    // The application info is shared by the whole process, so the name is kept here and put back
    // before the test ends.
    const std::string name = engine::appInfo().folderName;
    engine::appInfo().folderName = "someapp";
    EXPECT_EQ(engine::dataFolder(), t.root() / "data" / "someapp");
    EXPECT_EQ(engine::cacheFolder(), t.root() / "cache" / "someapp");
    engine::appInfo().folderName = name;
    EXPECT_TRUE(fs::is_directory(engine::dataFolder()));
    EXPECT_TRUE(fs::is_directory(engine::cacheFolder()));
}

TEST(FileSystem, FoldersFallBackToHomeWhenXdgUnsetOrRelative) {
    TestFolders t;
    // Copied into a string because the pointer from getenv may stop being valid once the variable
    // is changed. An unset HOME is remembered as empty.
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    ::setenv("HOME", t.root().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_CACHE_HOME", "relative/path", 1);
    // The data variable is unset and the cache one is relative; both count as absent, so each
    // folder falls back to its usual place under HOME.
    EXPECT_EQ(engine::dataFolder(), t.root() / ".local/share" / engine::appInfo().folderName);
    EXPECT_EQ(engine::cacheFolder(), t.root() / ".cache" / engine::appInfo().folderName);
    ::setenv("HOME", oldHome.c_str(), 1);
}

TEST(FileSystem, NoHomeMeansNoFilesRatherThanTheWorkingDirectory) {
    TestFolders t;
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    fs::path f = engine::dataFile("settings.json");
    // An empty path stands for having no place to store anything, and both writing and reading
    // refuse it.
    EXPECT_TRUE(f.empty());
    EXPECT_FALSE(engine::writeAll(f, "x"));
    EXPECT_FALSE(engine::readAll(f));
    ::setenv("HOME", oldHome.c_str(), 1);
}

TEST(FileSystem, WriteReadExistsDelete) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "upd";
    EXPECT_FALSE(engine::fileExists(f));
    EXPECT_FALSE(engine::readAll(f).has_value());
    // Holds a zero byte and a non-text byte, with the length given so that the string does not end
    // at the zero.
    std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(engine::writeAll(f, bytes));
    EXPECT_TRUE(engine::fileExists(f));
    EXPECT_EQ(engine::readAll(f).value(), bytes);
    ASSERT_TRUE(engine::writeAll(f, ""));
    // An empty file reads as an empty string, which is different from the missing value an absent
    // file gives.
    EXPECT_EQ(engine::readAll(f).value(), "");
    EXPECT_TRUE(engine::deleteFile(f));
    EXPECT_FALSE(engine::fileExists(f));
    // Deleting a file that is already gone counts as success, so callers need not check first.
    EXPECT_TRUE(engine::deleteFile(f));
}

TEST(FileSystem, ReadRefusesFilesOverTheCap) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "big";
    ASSERT_TRUE(engine::writeAll(f, std::string(100, 'x')));
    // The cap is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_FALSE(engine::readAll(f, 99).has_value());
    EXPECT_TRUE(engine::readAll(f, 100).has_value());
}

std::string faultName(const ::testing::TestParamInfo<engine::WriteFault>& info) {
    // Indexed by the enum's number, so the names must stay in the enum's order. "None" keeps its
    // slot although no test case uses it.
    static const char* const kNames[] = {"None", "Open", "MidWrite", "Flush", "Rename"};
    return kNames[static_cast<int>(info.param)];
}

class InterruptedWrite : public ::testing::TestWithParam<engine::WriteFault> {};

TEST_P(InterruptedWrite, LeavesTheOldFileAndNoTemporary) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "upd";
    ASSERT_TRUE(engine::writeAll(f, "old contents"));
    // Set only after the first write, which has to succeed so that there are old contents to lose.
    engine::injectWriteFaultForTests(GetParam());
    EXPECT_FALSE(engine::writeAll(f, "new contents that never fully land"));
    EXPECT_EQ(engine::readAll(f).value(), "old contents");
    // One entry is the old file itself; a second would be a temporary left by the broken write.
    EXPECT_EQ(filesIn(engine::dataFolder()), 1);
    // The fault was one-shot: the next write goes through.
    EXPECT_TRUE(engine::writeAll(f, "new"));
    EXPECT_EQ(engine::readAll(f).value(), "new");
}

// None is left out because the test expects its second write to fail.
INSTANTIATE_TEST_SUITE_P(EachStep, InterruptedWrite,
                         ::testing::Values(engine::WriteFault::Open, engine::WriteFault::MidWrite,
                                           engine::WriteFault::Flush, engine::WriteFault::Rename),
                         faultName);

TEST(FileSystem, WriteIntoAMissingFolderFailsCleanly) {
    TestFolders t;
    // Writing does not create missing parent folders.
    EXPECT_FALSE(engine::writeAll(t.root() / "no" / "such" / "dir" / "f", "x"));
    EXPECT_FALSE(engine::writeAll("", "x"));
}

// A real rename failure, not the fault hook: the target is a folder with something in it.
TEST(FileSystem, ARenameOntoANonEmptyFolderIsAFailedWrite) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "upd";
    // Makes the target path itself a folder with a child, which a file cannot be renamed over. The
    // failed write must keep that folder and clear away its temporary.
    fs::create_directories(f / "inside");
    EXPECT_FALSE(engine::writeAll(f, "data"));
    EXPECT_TRUE(fs::is_directory(f / "inside"));
    for (const auto& e : fs::directory_iterator(engine::dataFolder()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(FileSystem, MoveAsideKeepsTheBytes) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "lod";
    ASSERT_TRUE(engine::writeAll(f, "garbage"));
    EXPECT_TRUE(engine::moveAside(f));
    EXPECT_FALSE(engine::fileExists(f));
    // The file keeps its folder and gains a .bad ending, so its contents can still be looked at
    // while the old name is free again.
    EXPECT_EQ(engine::readAll(engine::dataFolder() / "lod.bad").value(), "garbage");
}
