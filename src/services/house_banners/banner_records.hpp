#pragma once
// The house-banner server's request and answer, read and written as JSON by member name and
// kept in the cache ("/qzbn.bin") in the game's codec.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/codec/record_codec.hpp"

struct BannerInternalRequest {
    std::string market_div = "AOS";
    std::string bundle_id;
    std::string nation = "AA";

    // Pretty-printed, members in this order, one per line.
    std::string ToJson() const;
};

struct BannerInternalBanner {
    int32_t banner_seq_app = 0;
    codec::Text market_div, bundle_id, use_yn;
    int32_t sort_period = 0;
    codec::Text app_url, banner_url, target_url, start_date, expire_date;

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "banner_seq_app", s.banner_seq_app);
        v(1, "market_div", s.market_div);
        v(2, "bundle_id", s.bundle_id);
        v(3, "use_yn", s.use_yn);
        v(4, "sort_period", s.sort_period);
        v(5, "app_url", s.app_url);
        v(6, "banner_url", s.banner_url);
        v(7, "target_url", s.target_url);
        v(8, "start_date", s.start_date);
        v(9, "expire_date", s.expire_date);
    }
};

struct BannerInternalResData {
    std::optional<std::vector<BannerInternalBanner>> BANNERS;

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "BANNERS", s.BANNERS);
    }
};

struct BannerInternalResponse {
    std::optional<BannerInternalResData> RESDATA;
    codec::Text STATUS;

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "RESDATA", s.RESDATA);
        v(1, "STATUS", s.STATUS);
    }
};

// None (and a logged error) for text that is not such an answer, or for "null".
std::optional<BannerInternalResponse> ParseBannerInternalResponse(std::string_view json);
