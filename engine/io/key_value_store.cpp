/*
 * Holds typed settings in memory and mirrors them to one JSON file. The constructor loads the
 * file; getters answer from the map alone, while setters and deletions go through changed, which
 * marks the store dirty and, with autoSave on, rewrites the whole file. When the file exists but
 * cannot be read, saving is blocked and changes live in memory only.
 */
#include "engine/io/key_value_store.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace engine {
namespace {
// Settings are a handful of short values; a bigger file is not ours.
constexpr std::size_t kMaxStoreBytes = 1u << 20;
}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file, bool autoSave)
    : file_(std::move(file)), autoSave_(autoSave) {
    // load fills the map directly, not through the setters, so reading the file does not trigger a
    // save.
    load();
}

KeyValueStore& KeyValueStore::shared() {
    // Built on the first call. Without a data folder the path is empty: load finds nothing and
    // writes fail, so settings last as long as the process.
    static KeyValueStore store(dataFile("settings.json"));
    return store;
}

void KeyValueStore::load() {
    auto bytes = readStateFile(file_, file_, "settings store", &saveBlocked_, kMaxStoreBytes);
    if (!bytes) return;
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        logError("settings store: ", file_.string(), " is not a settings file; starting empty");
        // Moving the file away frees its name, so the next save does not destroy the old content.
        keepBrokenCopy(file_, file_);
        return;
    }
    // An entry looks like "volume": {"f": 0.5}. A bad one is skipped and the others still load.
    for (auto& [key, v] : doc.items()) {
        // Each value is stored with its type so an int never reads back as a float.
        if (!v.is_object() || v.size() != 1) {
            logError("settings store: bad entry ", key, " ignored");
            continue;
        }
        auto it = v.begin();
        const std::string& type = it.key();
        const auto& val = it.value();
        if (type == "i" && val.is_number_integer()) {
            // Read wide first, so that 3000000000 is seen as out of range and ignored instead of
            // being squeezed into an int.
            auto n = val.get<long long>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                values_[key] = static_cast<int>(n);
                continue;
            }
        } else if (type == "f" && val.is_number()) {
            // Whole numbers are accepted too: {"f": 2} loads as 2.0.
            values_[key] = val.get<float>();
            continue;
        } else if (type == "s" && val.is_string()) {
            values_[key] = val.get<std::string>();
            continue;
        }
        logError("settings store: bad entry ", key, " ignored");
    }
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Null when the key holds another type: nothing is converted, and a stored float gives the
    // fallback here. The other getters work alike.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float KeyValueStore::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void KeyValueStore::setInt(const std::string& key, int value) {
    // The new value also replaces the type, so after setInt on a float key getFloat answers its
    // fallback.
    values_[key] = value;
    changed();
}

void KeyValueStore::setFloat(const std::string& key, float value) {
    values_[key] = value;
    changed();
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    changed();
}

bool KeyValueStore::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void KeyValueStore::deleteKey(const std::string& key) {
    // Removing an absent key is no change and causes no write.
    if (values_.erase(key)) changed();
}

void KeyValueStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    changed();
}

void KeyValueStore::changed() {
    // Set even when no save follows, so that a later save knows there is work.
    dirty_ = true;
    if (autoSave_ && !saveBlocked_) save();
}

bool KeyValueStore::save() {
    if (!dirty_) return true;
    if (saveBlocked_) return false;  // the file we could not read may still hold the settings
    // Starts as an object because a default json value is null, which load would reject for an
    // emptied store.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, v] : values_) {
        // The tag follows the type held and must match what load accepts.
        if (const int* i = std::get_if<int>(&v)) {
            doc[key] = {{"i", *i}};
        } else if (const float* f = std::get_if<float>(&v)) {
            doc[key] = {{"f", *f}};
        } else {
            doc[key] = {{"s", std::get<std::string>(v)}};
        }
    }
    // Replacement, not error: a string from the player must not make the store unsaveable.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // dirty_ stays set on failure, so the next save or change writes everything again.
    if (!writeAll(file_, text)) {
        logError("settings store: save failed; changes kept for the next save");
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
