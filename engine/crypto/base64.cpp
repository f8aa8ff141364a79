/*
 * Converts between bytes and base64 text with OpenSSL's block functions. Decoding first checks
 * length, alphabet and padding itself, because EVP_DecodeBlock tolerates surrounding whitespace
 * and does not report how much padding it met.
 */
#include "engine/crypto/base64.hpp"

#include <openssl/evp.h>

#include <vector>

namespace engine {
namespace {
constexpr std::size_t kMaxBase64Text = 1u << 30;
}  // namespace

std::string base64Encode(std::string_view bytes) {
    // OpenSSL counts in int; callers stay far below this (answers are capped much lower).
    if (bytes.size() > kMaxBase64Text / 2) return {};
    // Each started group of 3 bytes takes 4 characters, so 4 bytes need 8. The NUL that
    // EVP_EncodeBlock adds lands on the string's own terminator and is not in its count.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return out;
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

CryptoResult base64Decode(std::string_view text) {
    if (text.size() > kMaxBase64Text) return CryptoResult::failure("base64: text too long");
    if (text.size() % 4 != 0) return CryptoResult::failure("base64: length is not a multiple of 4");
    std::size_t pad = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/';
        if (c == '=') {
            // Padding only at the very end, at most two.
            if (i + 2 < text.size()) return CryptoResult::failure("base64: padding inside the text");
            // Once padding is counted, a further letter is refused, so "QQ=Q" fails at its last
            // character.
            ++pad;
        } else if (!alpha || pad > 0) {
            return CryptoResult::failure("base64: character outside the alphabet");
        }
    }
    if (text.empty()) return CryptoResult::success({});
    std::string out(3 * (text.size() / 4), '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return CryptoResult::failure("base64: undecodable text");
    // The decoder returns whole groups of 3 and counts padding as zero bytes: "QQ==" gives 3, less
    // 2 for the padding, leaving 1.
    out.resize(static_cast<std::size_t>(n) - pad);
    return CryptoResult::success(std::move(out));
}

}  // namespace engine
