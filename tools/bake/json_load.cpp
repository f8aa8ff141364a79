/*
 * Parses a file while a callback watches the keys of each object, because the parsed result would
 * no longer show that a key was repeated. Only the first repeat is kept, and it is thrown after
 * parsing, so invalid JSON is reported first.
 */
#include <fstream>
#include <set>
#include <vector>

#include "json_record.hpp"

Json loadJson(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw BakeError(path, "", "cannot be read");
    // One key set per object still open, innermost last, so the same key in nested or neighbouring
    // objects is no repeat.
    std::vector<std::set<std::string>> open;
    std::string duplicate;
    int row = -1;
    int duplicateRow = -1;
    auto check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                open.emplace_back();
                // Depth 1 is an object directly inside the outermost value, so rows count from 0:
                // in [{"a":1},{"b":1,"b":2}] the repeat is in row 1.
                if (depth == 1) ++row;
                break;
            case Json::parse_event_t::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
                    duplicate.empty()) {
                    duplicate = parsed.get<std::string>();
                    duplicateRow = row;
                }
                break;
            default:
                break;
        }
        return true;
    };
    Json j;
    try {
        j = Json::parse(f, check);
    } catch (const Json::exception& e) {
        throw BakeError(path, "", engine::cat("is not valid JSON: ", e.what()));
    }
    if (!duplicate.empty()) {
        throw BakeError(path, duplicateRow >= 0 ? std::to_string(duplicateRow) : "",
                        engine::cat("key \"", duplicate, "\" occurs twice in one object"));
    }
    return j;
}
