/*
 * Supplies a lasting random device id, a description of the operating system and a language
 * keyword. The id is settled on first use: the copy in memory comes first, then the id file if its
 * text is valid, then a fresh id that is written back. The language comes from the first non-empty
 * locale variable, reduced to one of a fixed set of keywords.
 */
#include "engine/platform/device_identity.hpp"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace engine {
namespace {

// Accepts exactly the form newId() makes. A trailing newline in the file would make 33 characters
// and be rejected.
bool isIdText(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string newId() {
    unsigned char raw[16];
    // RAND_bytes returns 1 on success; on any other result the system's random device fills the
    // bytes instead.
    if (RAND_bytes(raw, sizeof raw) != 1) {
        std::random_device rd;
        for (auto& b : raw)
            b = static_cast<unsigned char>(rd());
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : raw) {
        // The high half comes first: 0x3f gives '3' and then 'f', so 16 bytes make 32 digits.
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

DeviceIdentity::DeviceIdentity(const AppInfo& app, std::filesystem::path idFile)
    : appId_(app.appId),
      appVersion_(app.appVersion),
      country_(app.country),
      idFile_(std::move(idFile)) {
    if (country_.empty()) country_ = "AA";
}

DeviceIdentity& DeviceIdentity::shared() {
    static DeviceIdentity identity(appInfo(), dataFile("device_id"));
    return identity;
}

const std::string& DeviceIdentity::uniqueId() {
    // An empty id_ means it is not settled yet. Once set it does not change, so the returned
    // reference keeps its value.
    if (!id_.empty()) return id_;
    if (fileExists(idFile_)) {
        auto text = readAll(idFile_, 256);
        if (text && isIdText(*text)) {
            id_ = *text;
            return id_;
        }
        logError("device: stored id is unreadable; making a new one");
        moveAside(idFile_);
    }
    id_ = newId();
    if (!writeAll(idFile_, id_)) logError("device: cannot keep the device id; it will change next run");
    return id_;
}

std::string DeviceIdentity::operatingSystem() const {
    utsname u{};
    if (::uname(&u) != 0) return "Linux";
    return cat(u.sysname, " ", u.release, " ", u.machine);
}

std::string DeviceIdentity::systemLanguage() const {
    // POSIX precedence for message language.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset. The first non-empty one decides even if it maps to
        // the fallback: LC_ALL=C gives "en" although LANG is fr_FR.
        if (v && *v) return languageKeywordForLocale(v);
    }
    return "en";
}

std::string languageKeywordForLocale(std::string_view locale) {
    // "pt_BR.UTF-8" becomes "pt_br.utf-8", is cut to "pt_br" and gives "pt"; "zh-Hant-TW" becomes
    // "zh_hant_tw" and gives "zht".
    std::string l = lower(locale);
    std::size_t cut = l.find_first_of(".@");
    if (cut != std::string::npos) l.resize(cut);
    std::replace(l.begin(), l.end(), '-', '_');
    std::string lang = l.substr(0, l.find('_'));
    if (lang == "zh") {
        // A named script decides; otherwise the regions that write traditional characters.
        if (l.find("hans") != std::string::npos) return "zhs";
        bool traditional = l.find("hant") != std::string::npos || l.find("_tw") != std::string::npos ||
                           l.find("_hk") != std::string::npos || l.find("_mo") != std::string::npos;
        return traditional ? "zht" : "zhs";
    }
    if (lang == "in") return "id";  // the old code for Indonesian
    static const char* kKnown[] = {"en", "ja", "ko", "fr", "pt", "de", "es", "ru", "it", "th", "id", "vi"};
    for (const char* k : kKnown) {
        if (lang == k) return k;
    }
    return "en";
}

}  // namespace engine
