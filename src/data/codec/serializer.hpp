#pragma once
// Whole-value operations: plain MessagePack and the LZ4 form.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/codec/lz4_form.hpp"
#include "data/codec/record_codec.hpp"
#include "engine/core/log.hpp"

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
    } catch (const std::exception& e) {  // out of memory and the like: still an error, never a crash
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

// The LZ4 decode for callers that only need the value: a failure is logged with `what` (a file or
// resource name) and gives nothing, which the caller replaces with its default.
template <class T>
std::optional<T> decodeLz4OrLog(std::span<const uint8_t> bytes, std::string_view what,
                                ReaderLimits limits = {}) {
    Decoded<T> d = decodeLz4<T>(bytes, limits);
    if (!d.ok()) engine::logError("cannot read ", what, ": ", d.error);
    return std::move(d.value);
}

}  // namespace codec
