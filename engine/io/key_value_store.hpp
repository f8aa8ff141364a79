#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

// The stored-settings store: small device settings (sound on/off, language, ...) kept apart from
// the player's saved state. Values are ints, floats or strings; reading a key stored with another
// type, or a missing key, answers the caller's default. Every change is written at once (the whole
// store, atomically), since a settings change is rare and there is no reliable moment at exit; a
// failed write keeps the changes pending, and the next change or save() tries again.
// Main thread only.
class KeyValueStore {
public:
    // Loads the file when it exists. A file that is not a settings file is kept aside (a few such
    // copies, newest kept) and the store starts empty. A file that cannot be read is left alone: the
    // store starts empty and writes nothing this run, so it cannot destroy settings it failed to
    // read. With autoSave off, changes wait for save().
    explicit KeyValueStore(std::filesystem::path file, bool autoSave = true);

    // The store in the data folder ("settings.json"); the game's one instance.
    static KeyValueStore& shared();

    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes pending changes; true when the file is up to date afterwards.
    bool save();
    bool dirty() const { return dirty_; }
    // The file could not be read at load; nothing is written this run.
    bool saveBlocked() const { return saveBlocked_; }

private:
    using Value = std::variant<int, float, std::string>;
    void load();
    void changed();

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool autoSave_;
    bool dirty_ = false;
    bool saveBlocked_ = false;
};

}  // namespace engine
