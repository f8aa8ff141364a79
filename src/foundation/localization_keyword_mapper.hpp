#pragma once
// The short language keywords the stored settings keep, and the platform's language numbers that key
// the localization table.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cstdint>

// The platform's language numbers (German 9, English 10, ... Chinese traditional 41) as plain ints.
using LanguageNumber = int32_t;

inline constexpr LanguageNumber kLanguageEnglish = 10;

class LocalizationKeywordMapper {
public:
    // The 14 (keyword, language) pairs in the order the language choice lists them.
    static const std::vector<std::pair<std::string, LanguageNumber>>& LanguageByKeyword();
    // The same pairs, language first.
    static const std::vector<std::pair<LanguageNumber, std::string>>& KeywordByLanguage();

    static std::optional<LanguageNumber> Language(std::string_view keyword);
    static std::optional<std::string> Keyword(LanguageNumber language);
};
