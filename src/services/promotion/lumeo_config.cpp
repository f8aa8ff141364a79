/*
 * Converts the promotion service's JSON text into a LumeoConfig, strictly by type. The read
 * helpers leave absent or null members at their defaults and throw BadDocument on a wrong type or
 * range; ParseLumeoConfig catches that and the JSON library's errors, logs them and returns none.
 * One bad member therefore rejects the whole document, and no half-filled configuration gets out.
 */
#include "services/promotion/lumeo_config.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace {

using nlohmann::json;

// Not derived from std::exception, so it needs its own handler beside the one for json::exception.
struct BadDocument {
    std::string why;
};

template <class Int>
void readInt(const json& doc, const char* name, Int& out) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return;
    // A number written 3.0 is a float to the library and is refused too.
    if (!it->is_number_integer()) throw BadDocument{std::string(name) + " is not an integer"};
    // The parser stores non-negative integers as unsigned, so they are compared as uint64_t: for
    // int32_t, 2147483648 is refused here, while -1 goes on to the signed check below.
    if (it->is_number_unsigned()) {
        auto u = it->get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<Int>::max()))
            throw BadDocument{std::string(name) + " out of range"};
        out = Int(u);
        return;
    }
    auto i = it->get<int64_t>();
    if (i < int64_t(std::numeric_limits<Int>::min()) || i > int64_t(std::numeric_limits<Int>::max()))
        throw BadDocument{std::string(name) + " out of range"};
    out = Int(i);
}

codec::Text readText(const json& doc, const char* name) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw BadDocument{std::string(name) + " is not a text"};
    return it->get<std::string>();
}

std::optional<std::vector<LumeoBannerData>> readBanners(const json& doc, const char* name) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) throw BadDocument{std::string(name) + " is not a list"};
    std::vector<LumeoBannerData> out;
    for (const auto& entry : *it) {
        if (!entry.is_object())
            throw BadDocument{std::string(name) + " holds a banner that is not an object"};
        out.push_back(LumeoBannerData{readText(entry, "adlink"), readText(entry, "adimgurl")});
    }
    return out;
}

}  // namespace

std::optional<LumeoConfig> ParseLumeoConfig(std::string_view text) {
    try {
        json doc = json::parse(text);
        // Tested before the object check, so the text null yields none without a log line.
        if (doc.is_null()) return std::nullopt;
        if (!doc.is_object()) throw BadDocument{"not an object"};
        LumeoConfig c;
        readInt(doc, "goldBonusPercent", c.goldBonusPercent);
        readInt(doc, "adshowplaycount", c.adshowplaycount);
        c.androad = readBanners(doc, "androad");
        c.iosad = readBanners(doc, "iosad");
        readInt(doc, "result", c.result);
        readInt(doc, "cfgver", c.cfgver);
        readInt(doc, "time", c.time);
        return c;
    } catch (const json::exception& e) {
        engine::logError("promotion: configuration is not JSON: ", e.what());
    } catch (const BadDocument& e) {
        engine::logError("promotion: configuration unreadable: ", e.why);
    }
    return std::nullopt;
}
