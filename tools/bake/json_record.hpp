/*
 * Turns one JSON object into a record. recordFromJson walks the record's visit list and passes
 * each member it finds in the JSON to memberFromJson, which chooses the accepted JSON kind from
 * the member's C++ type and resolves enums through enumNames. A member absent from the JSON keeps
 * the value it had, and any mismatch throws through Where with the file and row.
 */
#pragma once
// Reads designer JSON into records through the same member lists the codec uses.
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bake_error.hpp"
#include "data/codec/record_codec.hpp"
#include "data/tables/table_enums.hpp"

using Json = nlohmann::ordered_json;

// Declared without a body: an enum used in a record needs its own specialization below, or the
// program won't link.
template <class E>
std::vector<std::pair<const char*, E>> enumNames();

template <>
inline std::vector<std::pair<const char*, BallReflectType>> enumNames() {
    return {{"Normal", BallReflectType::Normal}, {"Random", BallReflectType::Random}};
}
template <>
inline std::vector<std::pair<const char*, ItemType>> enumNames() {
    return {{"Inventory", ItemType::Inventory}, {"OneTime", ItemType::OneTime}, {"AD", ItemType::AD}};
}
template <>
inline std::vector<std::pair<const char*, ShopType>> enumNames() {
    return {{"Gold", ShopType::Gold}, {"Cash", ShopType::Cash}, {"Ad", ShopType::Ad},
            {"Pack", ShopType::Pack}, {"NOAD", ShopType::NOAD}, {"Sub", ShopType::Sub}};
}

template <class T>
void memberFromJson(const Json& j, T& out, const Where& w, const std::string& name) {
    // Never returns, because fail throws; the checks below rely on this and read the value
    // straight after.
    auto bad = [&](const char* what) { w.fail(engine::cat("member ", name, " must be ", what)); };
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) bad("true or false");
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_string()) bad("a name");
        for (const auto& [n, v] : enumNames<T>()) {
            // The match is exact and case-sensitive: "Gold" is a ShopType, "gold" is an error.
            if (j.get<std::string>() == n) {
                out = v;
                return;
            }
        }
        bad("a known name");
    } else if constexpr (std::is_same_v<T, float>) {
        if (!j.is_number()) bad("a number");
        out = j.get<float>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        // 3.0 is refused because it parses as a float. The range is tested in 64 bits, before
        // narrowing could change a value such as 2147483648.
        if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX)
            bad("a 32-bit integer");
        out = j.get<int32_t>();
    } else if constexpr (std::is_same_v<T, codec::Text>) {
        // An explicit null clears the text, whereas leaving the member out keeps what was there.
        if (j.is_null()) {
            out.reset();
        } else {
            if (!j.is_string()) bad("a text");
            out = j.get<std::string>();
        }
    } else {
        // Reached only when the JSON names a member of another type, so records may hold such
        // members as long as no row gives them.
        w.fail(engine::cat("member ", name, " cannot be written in a table"));
    }
}

// Fills the form members named in `j`; `computed` members are set by the bake and may not be given.
template <class R>
void recordFromJson(const Json& j, R& out, const Where& w, const std::set<std::string>& computed = {}) {
    if (!j.is_object()) w.fail("a row must be an object");
    std::set<std::string> known;
    R::visit(out, [&](int, const char* name, auto& m) {
        // Recorded before any skipping, so the list covers every visited member.
        known.insert(name);
        if (computed.contains(name)) return;
        auto it = j.find(name);
        if (it != j.end()) memberFromJson(*it, m, w, name);
    });
    // The visit above only looks up names it knows, so a misspelt key is caught here.
    for (const auto& [k, v] : j.items()) {
        if (k.starts_with("_")) continue;  // designer notes
        if (computed.contains(k))
            w.fail(engine::cat("member ", k, " is computed by the bake and may not be given"));
        if (!known.contains(k)) w.fail(engine::cat("unknown member ", k));
    }
}

// Parses a JSON file; a key that occurs twice in one object is an error.
Json loadJson(const std::string& path);
