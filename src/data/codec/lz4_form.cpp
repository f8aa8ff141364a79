/*
 * Packs MessagePack bytes into a compressed ext value and unpacks them again. Wrapping passes
 * short input through unchanged, so a reader has to try lz4Unwrap first and treat the input as
 * plain when it answers false. Damage is reported through the error text, and the Reader's
 * exceptions are turned into it as well.
 */
#include "data/codec/lz4_form.hpp"

#include <lz4.h>

#include "data/codec/msgpack_reader.hpp"
#include "engine/core/log.hpp"

namespace codec {

std::vector<uint8_t> lz4Wrap(std::span<const uint8_t> plain) {
    if (plain.size() < kLz4MinSize) return {plain.begin(), plain.end()};
    int n = int(plain.size());
    int bound = LZ4_compressBound(n);
    // Leaves 11 bytes for the header: the ext tag, 4 length bytes, the type, and 5 bytes for the
    // uncompressed length.
    std::vector<uint8_t> out(11 + size_t(bound));
    int c = LZ4_compress_default(reinterpret_cast<const char*>(plain.data()),
                                 reinterpret_cast<char*>(out.data() + 11), n, bound);
    out.resize(11 + size_t(c));
    // The ext length counts the 5-byte integer and the block but not the type byte, so a 100-byte
    // block gives 105.
    uint32_t extLen = uint32_t(c) + 5;
    out[0] = 0xC9;
    out[1] = uint8_t(extLen >> 24);
    out[2] = uint8_t(extLen >> 16);
    out[3] = uint8_t(extLen >> 8);
    out[4] = uint8_t(extLen);
    out[5] = uint8_t(kLz4ExtType);
    out[6] = 0xD2;
    out[7] = uint8_t(uint32_t(n) >> 24);
    out[8] = uint8_t(uint32_t(n) >> 16);
    out[9] = uint8_t(uint32_t(n) >> 8);
    out[10] = uint8_t(uint32_t(n));
    return out;
}

bool lz4Unwrap(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::string& error) {
    Reader r(in);
    int8_t type = 0;
    uint32_t extLen = 0;
    try {
        if (!r.tryReadExtHeader(type, extLen) || type != kLz4ExtType) return false;
        if (!r.isInteger()) {
            error = "LZ4 form without its length";
            return true;
        }
        int64_t length = r.readInt64();
        size_t blockSize = r.remaining();
        // One LZ4 block expands at most about 255 times; a larger claim is a lie, so nothing is allocated.
        if (length < 0 || length > int64_t(kLz4MaxPlainSize) ||
            uint64_t(length) > uint64_t(blockSize) * 255 + 16) {
            error = engine::cat("LZ4 form claims an impossible length ", length);
            return true;
        }
        std::vector<uint8_t> plain(static_cast<size_t>(length));
        int got = LZ4_decompress_safe(reinterpret_cast<const char*>(in.data() + r.pos()),
                                      reinterpret_cast<char*>(plain.data()), int(blockSize), int(length));
        // Damage gives a negative result and a short block a smaller one, so one comparison
        // catches both.
        if (got != length) {
            error = "LZ4 block is damaged or does not fill its stated length";
            return true;
        }
        // `out` is replaced only here, after full success.
        out = std::move(plain);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return true;
    }
}

}  // namespace codec
