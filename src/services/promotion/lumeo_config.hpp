#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/promotion/lumeo_banner_data.hpp"

// The promotion configuration: interstitial spacing, gold bonus and the promotion banners.
struct LumeoConfig {
    int32_t goldBonusPercent = 0;
    int32_t adshowplaycount = 0;
    std::optional<std::vector<LumeoBannerData>> androad;  // the banners shown
    std::optional<std::vector<LumeoBannerData>> iosad;    // carried, not shown
    int32_t result = 0;
    int32_t cfgver = 0;
    int64_t time = 0;  // version time: a configuration replaces the current one only when it differs

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "goldBonusPercent", s.goldBonusPercent);
        v(1, "adshowplaycount", s.adshowplaycount);
        v(2, "androad", s.androad);
        v(3, "iosad", s.iosad);
        v(4, "result", s.result);
        v(5, "cfgver", s.cfgver);
        v(6, "time", s.time);
    }
};

// Reads the service's JSON by member name, missing members at their defaults. None (and a logged
// error) for text that is not such a document, or for "null".
std::optional<LumeoConfig> ParseLumeoConfig(std::string_view json);
