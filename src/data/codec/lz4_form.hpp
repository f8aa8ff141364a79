#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace codec {

// Values of at least this many plain bytes are compressed.
inline constexpr size_t kLz4MinSize = 64;
inline constexpr int8_t kLz4ExtType = 99;
// Largest uncompressed size a reader accepts; far above any map or save.
inline constexpr uint32_t kLz4MaxPlainSize = 16u << 20;

// Wraps plain MessagePack bytes in the LZ4 form: unchanged below 64 bytes, otherwise
// ext 32 (type 99) holding an int 32 uncompressed length and one LZ4 block.
std::vector<uint8_t> lz4Wrap(std::span<const uint8_t> plain);

// When `in` starts with an ext value of type 99, decompresses it into `out` and answers true;
// answers false (leaving `out` alone, `error` empty) for anything else, which is plain MessagePack.
// A damaged block sets `error`.
bool lz4Unwrap(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::string& error);

}  // namespace codec
