#pragma once
#include <map>
#include <optional>
#include <string>

#include "data/codec/record_codec.hpp"

// The platform's language numbers that key the texts.
enum class SystemLanguage : int32_t {
    German = 9,
    English = 10,
    French = 14,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Portuguese = 28,
    Russian = 30,
    Spanish = 34,
    Thai = 36,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
};

// One text key in every language. Position 0 carries no member and is written as nil.
struct LocalizationData {
    codec::Text Key;
    std::optional<std::map<SystemLanguage, codec::Text>> Text;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(1, "Key", s.Key);
        v(2, "Text", s.Text);
    }
};

struct LocalizationDataCollection {
    std::optional<std::map<std::string, std::optional<LocalizationData>>> LocalizationDataDict;

    static constexpr codec::Form kForm = codec::Form::Array;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(1, "LocalizationDataDict", s.LocalizationDataDict);
    }
};
