/*
 * Hashes text with XXH32 and with a Wang mix over 4-byte words, and joins both into one 64-bit
 * value. The hashers are kept between calls and replaced when GetHashLong gets another seed. The
 * 32-bit functions ignore their seed argument and use the kept XXH32 hasher, so their result
 * follows the last GetHashLong seed, or 0 before any.
 */
#include <xxhash.h>

#include <optional>

#include "data/user_data.hpp"

namespace {

// Thomas Wang's 32-bit integer mix. The "double hash" folds the seed in before the first word and
// mixes again after every word: h = seed; for each word w: h = mix(h ^ w).
uint32_t wangMix(uint32_t key) {
    key = ~key + (key << 15);
    key = key ^ (key >> 12);
    key = key + (key << 2);
    key = key ^ (key >> 4);
    key = key * 2057;
    key = key ^ (key >> 16);
    return key;
}

struct XxHasher {
    uint32_t seed;
    uint32_t Hash(const std::string& text) const { return XXH32(text.data(), text.size(), seed); }
};

struct WangHasher {
    uint32_t seed;
    uint32_t Hash(const std::string& text) const {
        uint32_t h = seed;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        // Only whole words are mixed: a 10-byte text uses bytes 0 to 7.
        for (size_t i = 0; i + 4 <= text.size(); i += 4) {
            // Built byte by byte, low byte first, so the result does not depend on the machine's
            // byte order.
            uint32_t word = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t{bytes[i + 3]} << 24;
            h = wangMix(h ^ word);
        }
        return h;
    }
};

std::optional<XxHasher> g_xxHasher;
std::optional<WangHasher> g_wangHasher;

const XxHasher& keptXxHasher() {
    if (!g_xxHasher) g_xxHasher = XxHasher{0};
    return *g_xxHasher;
}

}  // namespace

int64_t UserData::GetHashLong(const std::string& text, int seed) {
    const auto s = static_cast<uint32_t>(seed);
    if (!g_xxHasher || g_xxHasher->seed != s) g_xxHasher = XxHasher{s};
    if (!g_wangHasher || g_wangHasher->seed != s) g_wangHasher = WangHasher{s};
    const uint64_t high = g_xxHasher->Hash(text);
    const uint64_t low = g_wangHasher->Hash(text);
    return static_cast<int64_t>(high << 32 | low);
}

int32_t UserData::GetHashInt(const std::string& text, int) {
    return static_cast<int32_t>(keptXxHasher().Hash(text));
}

uint32_t UserData::GetHashUInt(const std::string& text, int) {
    return keptXxHasher().Hash(text);
}
