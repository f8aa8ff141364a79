/*
 * Writes the house banner request as JSON and reads the server's answer into records. Missing and
 * null fields are accepted and leave the record's field unset or at its default, but a field of
 * the wrong type rejects the whole answer. The helpers signal this by throwing BadAnswer, which
 * ParseBannerInternalResponse catches along with the JSON library's own exceptions, so callers see
 * only a response or none.
 */
#include "services/house_banners/banner_records.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace {

using nlohmann::json;

// Thrown and caught within this file; the text ends up in the log.
struct BadAnswer {
    std::string why;
};

void readInt(const json& doc, const char* name, int32_t& out) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return;
    if (!it->is_number_integer()) throw BadAnswer{std::string(name) + " is not an integer"};
    auto i = it->get<int64_t>();
    // Checked before the signed value is used: 18446744073709551615 would turn into -1 as an
    // int64_t and pass the range test below.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
        throw BadAnswer{std::string(name) + " out of range"};
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        throw BadAnswer{std::string(name) + " out of range"};
    out = int32_t(i);
}

codec::Text readText(const json& doc, const char* name) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw BadAnswer{std::string(name) + " is not a text"};
    return it->get<std::string>();
}

// The type test is passed as a pointer to a json method. Null means absent; the returned pointer
// leads into doc and is valid only while doc lives.
const json* member(const json& doc, const char* name, bool (json::*is)() const noexcept, const char* kind) {
    auto it = doc.find(name);
    if (it == doc.end() || it->is_null()) return nullptr;
    if (!((*it).*is)()) throw BadAnswer{std::string(name) + " is not " + kind};
    return &*it;
}

}  // namespace

std::string BannerInternalRequest::ToJson() const {
    nlohmann::ordered_json j;
    j["market_div"] = market_div;
    j["bundle_id"] = bundle_id;
    j["nation"] = nation;
    // Invalid UTF-8 is replaced instead of making dump throw.
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

std::optional<BannerInternalResponse> ParseBannerInternalResponse(std::string_view text) {
    try {
        json doc = json::parse(text);
        // A bare JSON null counts as no answer and is not logged as an error.
        if (doc.is_null()) return std::nullopt;
        if (!doc.is_object()) throw BadAnswer{"not an object"};
        BannerInternalResponse out;
        out.STATUS = readText(doc, "STATUS");
        if (const json* res = member(doc, "RESDATA", &json::is_object, "an object")) {
            BannerInternalResData data;
            if (const json* list = member(*res, "BANNERS", &json::is_array, "a list")) {
                // Set before the loop, so an empty list stays distinct from a missing one.
                data.BANNERS.emplace();
                for (const auto& e : *list) {
                    // One bad entry rejects the whole list instead of being skipped.
                    if (!e.is_object()) throw BadAnswer{"a banner is not an object"};
                    BannerInternalBanner b;
                    readInt(e, "banner_seq_app", b.banner_seq_app);
                    b.market_div = readText(e, "market_div");
                    b.bundle_id = readText(e, "bundle_id");
                    b.use_yn = readText(e, "use_yn");
                    readInt(e, "sort_period", b.sort_period);
                    b.app_url = readText(e, "app_url");
                    b.banner_url = readText(e, "banner_url");
                    b.target_url = readText(e, "target_url");
                    b.start_date = readText(e, "start_date");
                    b.expire_date = readText(e, "expire_date");
                    data.BANNERS->push_back(std::move(b));
                }
            }
            out.RESDATA = std::move(data);
        }
        return out;
    } catch (const json::exception& e) {
        engine::logError("BannerManager: answer is not JSON: ", e.what());
    } catch (const BadAnswer& e) {
        engine::logError("BannerManager: answer unreadable: ", e.why);
    }
    return std::nullopt;
}
