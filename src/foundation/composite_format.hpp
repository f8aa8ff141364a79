#pragma once
// Our own composite formatting for designer texts: "{0}", "{1,-6}", "{0:#,##0}", "{0:N0}", "{0:F2}".
// Designer texts never reach printf; a text that does not match its arguments is reported, never
// guessed at.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// One argument of a formatted text: a whole number, a real number or a text.
struct FormatArg {
    std::variant<int64_t, double, std::string> value;

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T v) : value(static_cast<int64_t>(v)) {}
    FormatArg(double v) : value(v) {}
    FormatArg(float v) : value(static_cast<double>(v)) {}
    FormatArg(std::string v) : value(std::move(v)) {}
    FormatArg(const char* v) : value(std::string(v ? v : "")) {}
    bool operator==(const FormatArg&) const = default;
};

// Fills the placeholders of `format` with `args`. Placeholders are {index[,alignment][:format]}, braces
// doubled to stand for themselves. Number formats: standard "D", "F", "N", "P", "G", "X" with an optional
// precision, and custom patterns of "0", "#", ",", ".", "%", quoted literals and up to three ';'
// sections (positive; negative; zero). Invariant culture: "," groups, "." is the decimal point.
// nullopt, with the reason in *error, when the format is malformed, names an argument that is not
// there, or asks a text for a number format.
std::optional<std::string> CompositeFormat(std::string_view format, std::span<const FormatArg> args,
                                           std::string* error = nullptr);

// Formats one value with a number format ("#,##0", "N0" ...); nullopt when the format does not fit it.
std::optional<std::string> FormatNumber(const FormatArg& value, std::string_view numberFormat,
                                        std::string* error = nullptr);

// Checks the placeholders of a text without arguments: the highest index used plus one (0 for none);
// nullopt, with the reason, when the text is not a well-formed composite format.
std::optional<int> CompositeArgumentCount(std::string_view format, std::string* error = nullptr);
