#pragma once
// The services' record caches in the temporary cache folder, in the game's own codec behind a
// short tag. Read strictly: a wrong tag, a damaged value, bytes after it or a missing record all
// count as no cache, so whatever is in the folder can never be taken for a record.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/codec/serializer.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace service_cache {

// Far above any configuration or banner list.
inline constexpr std::size_t kMaxCacheBytes = 1u << 20;

// Tag of every cache file; the last character is the form's version.
inline constexpr std::string_view kTag = "BVSC1";

template <class T>
bool write(const std::filesystem::path& file, const T& record) {
    std::vector<uint8_t> bytes = codec::encodePlain(std::optional<T>(record));
    std::string out(kTag);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (engine::writeAll(file, out)) return true;
    engine::logWarning("cache: could not write ", file.filename().string());
    return false;
}

template <class T>
std::optional<T> read(const std::filesystem::path& file) {
    if (!engine::fileExists(file)) return std::nullopt;
    auto text = engine::readAll(file, kMaxCacheBytes);
    if (!text) return std::nullopt;
    if (text->size() < kTag.size() || std::string_view(*text).substr(0, kTag.size()) != kTag) {
        engine::logError("cache: ", file.filename().string(), " is not one of ours; ignored");
        return std::nullopt;
    }
    std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(text->data()) + kTag.size(),
                                  text->size() - kTag.size());
    std::optional<T> value;
    try {
        codec::Reader r(body);
        codec::readValue(r, value);
        if (r.remaining() != 0) r.fail("bytes after the record");
    } catch (const codec::DecodeError& e) {
        engine::logError("cache: ", file.filename().string(), " is unreadable (", e.what(), "); ignored");
        return std::nullopt;
    }
    if (!value) engine::logError("cache: ", file.filename().string(), " holds no record; ignored");
    return value;
}

}  // namespace service_cache
