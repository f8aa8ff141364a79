#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/app_info.hpp"

namespace engine {

// Who and where the device is, as the phone would say.
class DeviceIdentity {
public:
    // idFile holds the generated id across runs.
    DeviceIdentity(const AppInfo& app, std::filesystem::path idFile);
    static DeviceIdentity& shared();  // the program's appInfo(), id kept in the data folder

    // 32 lower-case hex digits, generated on first use and kept in idFile. When it cannot be
    // written the same id is still used for this run (and writing is tried again next run).
    const std::string& uniqueId();
    const std::string& appId() const { return appId_; }
    const std::string& appVersion() const { return appVersion_; }
    std::string operatingSystem() const;                         // e.g. "Linux 6.1.0 x86_64"
    const std::string& countryCode() const { return country_; }  // upper case, "AA" when unknown
    std::string systemLanguage() const;  // one of the game's 14 language keywords, from the locale

private:
    std::string appId_;
    std::string appVersion_;
    std::string country_;
    std::filesystem::path idFile_;
    std::string id_;
};

// Maps a POSIX or BCP 47 locale name ("pt_BR.UTF-8", "zh-Hant-TW", "C") to the game's language
// keywords "en","ja","ko","zhs","zht","fr","pt","de","es","ru","it","th","id","vi"; else "en".
std::string languageKeywordForLocale(std::string_view locale);

}  // namespace engine
