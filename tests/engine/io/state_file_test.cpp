// The device's own state files (stored settings, the notification schedule): what is kept when one
// cannot be used, and what a run does when one cannot be read.
#include <gtest/gtest.h>

#include <functional>

#include "engine/io/file_system.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/notifications_stand_in.hpp"
#include "engine/test_folders.hpp"

namespace fs = std::filesystem;

namespace {

struct StateFile {
    const char* name;
    // Opens the file's owner, answers whether it came up empty, then makes one change named `key`.
    std::function<bool(const fs::path&, const std::string& key)> openEmptyAndChange;
    // Opens the file's owner and answers whether it holds the change named `key`.
    std::function<bool(const fs::path&, const std::string& key)> holds;
};

const StateFile kFiles[] = {
    {"settings.json",
     [](const fs::path& f, const std::string& key) {
         engine::KeyValueStore s(f);
         bool empty = !s.hasKey("IsBGM") && !s.hasKey("IsSFX");
         s.setInt(key, 0);
         return empty;
     },
     [](const fs::path& f, const std::string& key) { return engine::KeyValueStore(f).getInt(key, -1) == 0; }},
    {"notifications.json",
     [](const fs::path& f, const std::string& key) {
         engine::NotificationsStandIn n(f);
         bool empty = n.channels().empty() && n.scheduled().empty();
         n.registerChannel({key, "Reminders", "Reminder notifications", 3});
         return empty;
     },
     [](const fs::path& f, const std::string& key) {
         const auto channels = engine::NotificationsStandIn(f).channels();
         return channels.size() == 1 && channels[0].id == key;
     }},
};

}  // namespace

TEST(StateFiles, EachUnusableFileIsKeptUnderItsOwnNameNewestLast) {
    for (const StateFile& sf : kFiles) {
        SCOPED_TRACE(sf.name);
        TestFolders t;
        const fs::path f = engine::dataFolder() / sf.name;
        const std::vector<std::string> broken = {"{not json", "[1,2]", ""};
        for (const auto& text : broken) {
            ASSERT_TRUE(engine::writeAll(f, text));
            EXPECT_TRUE(sf.openEmptyAndChange(f, "IsBGM")) << text;
            EXPECT_TRUE(sf.holds(f, "IsBGM")) << text;
        }
        // Something else in the file's place (a folder) is not the owner's either.
        fs::remove(f);
        fs::create_directory(f);
        EXPECT_TRUE(sf.openEmptyAndChange(f, "IsBGM"));
        EXPECT_TRUE(sf.holds(f, "IsBGM"));
        auto copies = engine::brokenCopies(f);
        ASSERT_EQ(copies.size(), broken.size() + 1);
        for (size_t i = 0; i < broken.size(); ++i)
            EXPECT_EQ(engine::readAll(copies[i]).value_or("<unreadable>"), broken[i]) << i;
        EXPECT_TRUE(fs::is_directory(copies.back()));
    }
}

// A read error (permissions, I/O) says nothing about the file's contents: it is neither kept aside
// nor written over, and the next run that can read it finds what it held.
TEST(StateFiles, AFileThatCannotBeReadIsLeftAsItIs) {
    for (const StateFile& sf : kFiles) {
        SCOPED_TRACE(sf.name);
        TestFolders t;
        const fs::path f = engine::dataFolder() / sf.name;
        sf.openEmptyAndChange(f, "IsBGM");
        const auto before = engine::readAll(f);
        ASSERT_TRUE(before);
        engine::injectReadFaultForTests(true);
        EXPECT_TRUE(sf.openEmptyAndChange(f, "IsSFX"));
        engine::injectReadFaultForTests(false);
        EXPECT_EQ(engine::readAll(f), before);
        std::vector<fs::path> inFolder;
        for (const auto& e : fs::directory_iterator(engine::dataFolder()))
            inFolder.push_back(e.path());
        EXPECT_EQ(inFolder, std::vector<fs::path>{f});
        EXPECT_TRUE(sf.holds(f, "IsBGM"));
    }
}
