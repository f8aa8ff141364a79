/*
 * Parses hex colour text into float channels, reporting success or failure through an optional
 * flag.
 */
#include "engine/core/math.hpp"

namespace engine {

Color Color::fromHex(std::string_view hex, bool* ok) {
    auto nib = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) {
        if (ok) *ok = false;
        return white();
    }
    // Alpha starts at 1, so six digits give an opaque colour.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int hi = nib(hex[2 * i]), lo = nib(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            if (ok) *ok = false;
            return white();
        }
        // The pair "80" gives 8 * 16 + 0 = 128, stored as 128 / 255, about 0.502.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (ok) *ok = true;
    return {ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace engine
