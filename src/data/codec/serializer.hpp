#pragma once
// Whole-value operations: plain MessagePack and the LZ4 form.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/codec/lz4_form.hpp"
#include "data/codec/record_codec.hpp"

namespace codec {

// A decode either fails with `error` or succeeds with `value` (missing when the data held nil).
template <class T>
struct Decoded {
    std::optional<T> value;
    std::string error;
    bool ok() const { return error.empty(); }
};

template <class T>
std::vector<uint8_t> encodePlain(const T& value) {
    Writer w;
    writeValue(w, value);
    return w.take();
}

// Reads one value from the start of `bytes`; whatever follows it is ignored.
template <class T>
Decoded<T> decodePlain(std::span<const uint8_t> bytes, ReaderLimits limits = {}) {
    Decoded<T> out;
    try {
        Reader r(bytes, limits);
        readValue(r, out.value);
    } catch (const DecodeError& e) {
        out.value.reset();
        out.error = e.what();
    }
    return out;
}

template <class T>
std::vector<uint8_t> encodeLz4(const T& value) {
    return lz4Wrap(encodePlain(value));
}

// Accepts the LZ4 form and plain MessagePack alike.
template <class T>
Decoded<T> decodeLz4(std::span<const uint8_t> bytes, ReaderLimits limits = {}) {
    std::vector<uint8_t> plain;
    std::string error;
    if (lz4Unwrap(bytes, plain, error)) {
        if (!error.empty()) return Decoded<T>{std::nullopt, error};
        return decodePlain<T>(plain, limits);
    }
    return decodePlain<T>(bytes, limits);
}

}  // namespace codec
