/*
 * Checks the device id, app details, country and language that DeviceIdentity reports. The id
 * lives in the file whose path is passed in: it is read from there, or created and stored when
 * absent or damaged. App details come from the AppInfo, while the language is worked out from
 * environment variables through languageKeywordForLocale.
 */
#include "engine/platform/device_identity.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/io/file_system.hpp"
#include "engine/test_folders.hpp"

TEST(DeviceIdentity, IdIsGeneratedOnceAndKept) {
    TestFolders t;
    engine::AppInfo s;
    auto file = engine::dataFolder() / "device_id";
    std::string first = engine::DeviceIdentity(s, file).uniqueId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    // A second object shares only the file with the first, so an equal id must have come from
    // disk.
    EXPECT_EQ(engine::DeviceIdentity(s, file).uniqueId(), first);
    // Another device (another data folder) gets another id.
    EXPECT_NE(engine::DeviceIdentity(s, t.root() / "other_id").uniqueId(), first);
}

TEST(DeviceIdentity, DamagedIdFileIsReplacedAndKeptAside) {
    TestFolders t;
    auto file = engine::dataFolder() / "device_id";
    // Nine characters, some not hex digits, so it cannot pass for a 32 digit id.
    ASSERT_TRUE(engine::writeAll(file, "not an id"));
    engine::AppInfo s;
    std::string id = engine::DeviceIdentity(s, file).uniqueId();
    EXPECT_EQ(id.size(), 32u);
    // The file must hold the id and nothing more; even a trailing line break would fail this.
    EXPECT_EQ(engine::readAll(file).value(), id);
    EXPECT_TRUE(engine::fileExists(engine::dataFolder() / "device_id.bad"));
}

TEST(DeviceIdentity, AppAndCountryComeFromTheProgram) {
    TestFolders t;
    engine::AppInfo s;
    s.appId = "com.example.bv";
    s.appVersion = "1.2.3";
    s.country = "KR";
    engine::DeviceIdentity d(s, engine::dataFolder() / "device_id");
    EXPECT_EQ(d.appId(), "com.example.bv");
    EXPECT_EQ(d.appVersion(), "1.2.3");
    EXPECT_EQ(d.countryCode(), "KR");
    EXPECT_FALSE(d.operatingSystem().empty());
    s.country = "";
    EXPECT_EQ(engine::DeviceIdentity(s, engine::dataFolder() / "device_id").countryCode(), "AA");
}

TEST(DeviceIdentity, LocaleMapsToTheGamesLanguages) {
    // For Chinese, a named script beats the region: zh_HK gives zht but zh-Hans-HK gives zhs.
    // Encodings and @ suffixes are ignored, case and the separator do not matter, and in is the
    // old code for Indonesian. A language outside the set, such as nl, falls back to en.
    struct Case {
        const char* locale;
        const char* keyword;
    } cases[] = {
        {"en_US.UTF-8", "en"},
        {"ja_JP.UTF-8", "ja"},
        {"ko_KR", "ko"},
        {"zh_CN.UTF-8", "zhs"},
        {"zh_SG", "zhs"},
        {"zh_TW.UTF-8", "zht"},
        {"zh_HK", "zht"},
        {"zh-Hant", "zht"},
        {"zh-Hans-HK", "zhs"},
        {"fr_CA", "fr"},
        {"pt_BR.UTF-8", "pt"},
        {"de_DE@euro", "de"},
        {"es_MX", "es"},
        {"ru_RU.KOI8-R", "ru"},
        {"it_IT", "it"},
        {"th_TH", "th"},
        {"id_ID", "id"},
        {"in_ID", "id"},
        {"vi_VN", "vi"},
        {"nl_NL", "en"},
        {"C", "en"},
        {"POSIX", "en"},
        {"", "en"},
        {"DE-de", "de"},
    };
    for (auto c : cases)
        EXPECT_EQ(engine::languageKeywordForLocale(c.locale), c.keyword) << c.locale;
}

TEST(DeviceIdentity, SystemLanguageFollowsPosixPrecedence) {
    engine::AppInfo s;
    // One object answers every question below, so the environment must be read on each call and
    // not kept from construction. The language needs no id file, so the path need not exist.
    engine::DeviceIdentity d(s, "/nonexistent/id");
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
    ::unsetenv("LC_ALL");
    // LC_MESSAGES beats LANG here; next LC_ALL beats both, and LANG counts once the other two are
    // unset.
    EXPECT_EQ(d.systemLanguage(), "ko");
    ::setenv("LC_ALL", "th_TH.UTF-8", 1);
    EXPECT_EQ(d.systemLanguage(), "th");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(d.systemLanguage(), "fr");
    ::unsetenv("LANG");
    EXPECT_EQ(d.systemLanguage(), "en");
}
