#include "engine/io/key_value_store.hpp"

#include <gtest/gtest.h>

#include "engine/io/file_system.hpp"
#include "engine/test_folders.hpp"

namespace fs = std::filesystem;

TEST(KeyValueStore, ValuesSurviveASaveAndReload) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "settings.json";
    {
        engine::KeyValueStore s(f);
        s.setInt("IsBGM", 0);
        s.setFloat("Volume", 0.25f);
        s.setString("LASTLANGUAGE", "ko");
        s.setString("NormalLastChanceAdsToday", "638400000000000000");
        // The quote, backslash and line feed need escaping in JSON; the last three bytes are one
        // UTF-8 character, which must come back unchanged.
        s.setString("Odd", std::string("a\"b\\c\n\xe2\x82\xac"));
        ASSERT_TRUE(s.save());
        EXPECT_FALSE(s.dirty());
    }
    engine::KeyValueStore s(f);
    EXPECT_EQ(s.getInt("IsBGM", 1), 0);
    EXPECT_FLOAT_EQ(s.getFloat("Volume"), 0.25f);
    EXPECT_EQ(s.getString("LASTLANGUAGE"), "ko");
    EXPECT_EQ(s.getString("NormalLastChanceAdsToday"), "638400000000000000");
    EXPECT_EQ(s.getString("Odd"), std::string("a\"b\\c\n\xe2\x82\xac"));
}

TEST(KeyValueStore, MissingOrOtherTypeReadsAsTheDefault) {
    TestFolders t;
    engine::KeyValueStore s(engine::dataFolder() / "settings.json");
    EXPECT_EQ(s.getInt("IsSFX", 1), 1);
    EXPECT_FALSE(s.hasKey("IsSFX"));
    // A string that looks like a number is not converted: getInt and getFloat below give the
    // caller's default, 7 and 2.0, not 1.
    s.setString("IsSFX", "1");
    EXPECT_TRUE(s.hasKey("IsSFX"));
    EXPECT_EQ(s.getInt("IsSFX", 7), 7);
    EXPECT_FLOAT_EQ(s.getFloat("IsSFX", 2.0f), 2.0f);
    s.setInt("n", 3);
    EXPECT_EQ(s.getString("n", "d"), "d");
}

TEST(KeyValueStore, DeleteIsSavedToo) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "settings.json";
    {
        engine::KeyValueStore s(f, false);
        s.setInt("a", 1);
        s.setInt("b", 2);
        s.save();
        s.deleteKey("a");
        EXPECT_TRUE(s.dirty());
        s.save();
    }
    engine::KeyValueStore s(f);
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getInt("b"), 2);
}

TEST(KeyValueStore, EveryChangeIsOnDiskAtOnce) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "settings.json";
    engine::KeyValueStore s(f);
    s.setInt("IsRating", 1);
    EXPECT_EQ(engine::KeyValueStore(f).getInt("IsRating"), 1);
    s.deleteKey("IsRating");
    EXPECT_FALSE(engine::KeyValueStore(f).hasKey("IsRating"));
    engine::KeyValueStore manual(f, false);
    manual.setInt("IsRating", 1);
    EXPECT_FALSE(engine::KeyValueStore(f).hasKey("IsRating"));
    EXPECT_TRUE(manual.save());
    EXPECT_TRUE(engine::KeyValueStore(f).hasKey("IsRating"));
}

TEST(KeyValueStore, FailedWriteKeepsOldFileAndIsRetried) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "settings.json";
    engine::KeyValueStore s(f);
    s.setInt("IsAlarm", 1);
    engine::injectWriteFaultForTests(engine::WriteFault::MidWrite);
    s.setInt("IsAlarm", 0);
    EXPECT_TRUE(s.dirty());
    // The default -1 tells a missing key apart from the stored 1 and 0.
    EXPECT_EQ(engine::KeyValueStore(f).getInt("IsAlarm", -1), 1);
    // The injected fault hit a single write, so this retry succeeds without resetting it.
    EXPECT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(engine::KeyValueStore(f).getInt("IsAlarm", -1), 0);
}

TEST(KeyValueStore, BadEntriesAreDroppedAndGoodOnesKept) {
    TestFolders t;
    fs::path f = engine::dataFolder() / "settings.json";
    // getInt reads the number under "i". Dropped are a fraction there, a bare 3 without its
    // object, and 99999999999, which exceeds the 32-bit limit of 2147483647.
    ASSERT_TRUE(engine::writeAll(f, R"({"a": {"i": 1.5}, "b": {"i": 4}, "c": 3, "d": {"i": 99999999999}})"));
    engine::KeyValueStore s(f);
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_FALSE(s.hasKey("c"));
    EXPECT_FALSE(s.hasKey("d"));
    EXPECT_EQ(s.getInt("b"), 4);
}
