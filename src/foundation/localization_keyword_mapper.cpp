/*
 * Translates between stored language keywords and language numbers by linear search over one fixed
 * table. The reversed list and both lookups derive from that table, so a language is added or
 * changed there alone.
 */
#include "foundation/localization_keyword_mapper.hpp"

const std::vector<std::pair<std::string, LanguageNumber>>& LocalizationKeywordMapper::LanguageByKeyword() {
    // German texts are kept under 9, the number the platform reports for German.
    static const std::vector<std::pair<std::string, LanguageNumber>> pairs{
        {"en", 10}, {"ja", 22}, {"ko", 23}, {"zhs", 40}, {"zht", 41}, {"fr", 14}, {"pt", 28},
        {"de", 9},  {"es", 34}, {"ru", 30}, {"it", 21},  {"th", 36},  {"id", 20}, {"vi", 39}};
    return pairs;
}

const std::vector<std::pair<LanguageNumber, std::string>>& LocalizationKeywordMapper::KeywordByLanguage() {
    // Built once, on the first call, and keeps the order of the source table.
    static const std::vector<std::pair<LanguageNumber, std::string>> pairs = [] {
        std::vector<std::pair<LanguageNumber, std::string>> out;
        for (const auto& [keyword, language] : LanguageByKeyword())
            out.emplace_back(language, keyword);
        return out;
    }();
    return pairs;
}

// The match is exact and case-sensitive: "zhs" gives 40, while "ZHS" gives nullopt.
std::optional<LanguageNumber> LocalizationKeywordMapper::Language(std::string_view keyword) {
    for (const auto& [k, language] : LanguageByKeyword())
        if (k == keyword) return language;
    return std::nullopt;
}

// Returns the first match, so a number listed twice would yield the earlier keyword.
std::optional<std::string> LocalizationKeywordMapper::Keyword(LanguageNumber language) {
    for (const auto& [k, l] : LanguageByKeyword())
        if (l == language) return k;
    return std::nullopt;
}
