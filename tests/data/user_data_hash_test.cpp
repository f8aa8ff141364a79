#include <gtest/gtest.h>

#include <xxhash.h>

#include <string>

#include "data/user_data.hpp"

namespace {

uint32_t xx(const std::string& s, int seed) {
    return XXH32(s.data(), s.size(), static_cast<uint32_t>(seed));
}

}  // namespace

TEST(UserDataHash, LongJoinsXxHashAndWangHashOfTheWords) {
    // Low halves worked out by hand from Wang's mix: h = seed; per little-endian word h = mix(h ^ w).
    struct Case {
        std::string text;
        int seed;
        uint32_t wang;
    } cases[] = {
        {"", 0, 0},                     // no whole word: the seed itself
        {"abc", 77, 77},                // the trailing bytes are left out
        {"abcd", 0, 0xa8bdf646u},
        {"abcdefgh", 5, 0xd1fc317du},
        {"abcdefghij", 5, 0xd1fc317du},
        {"한글 텍스트", -3, 0xf523f3b8u},  // UTF-8 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto h = static_cast<uint64_t>(UserData::GetHashLong(c.text, c.seed));
        EXPECT_EQ(static_cast<uint32_t>(h >> 32), xx(c.text, c.seed));
        EXPECT_EQ(static_cast<uint32_t>(h), c.wang);
    }
}

TEST(UserDataHash, IntAndUIntUseTheHasherKeptByTheLastLongHash) {
    const std::string text = "BAL001";
    (void)UserData::GetHashLong(text, 9);
    EXPECT_EQ(UserData::GetHashUInt(text, 0), xx(text, 9));
    EXPECT_EQ(UserData::GetHashInt(text, 123), static_cast<int32_t>(xx(text, 9)));
    (void)UserData::GetHashLong(text, -1);  // a new seed renews the kept hasher
    EXPECT_EQ(UserData::GetHashUInt(text, 9), xx(text, -1));
}
