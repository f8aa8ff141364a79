/*
 * Fills texts such as "{0,5:N0}" with values and reports a bad format through nullopt and an
 * optional error string. walk copies literal text and hands each brace item to readPlaceholder and
 * then placeholderText, which calls FormatNumber for numbers. FormatNumber takes a letter with up
 * to two digits as a standard format and anything else as a custom pattern, which is split into
 * tokens first. The F, N and P formats and the custom patterns share toDecimal, which works on
 * strings of decimal digits, so they round alike. Counting arguments runs the same walk without
 * values, so both entry points accept the same brace syntax.
 */
#include "foundation/composite_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

constexpr int kMaxPrecision = 99;
constexpr int kMaxAlignment = 1000;
constexpr int kMaxIndex = 9999;
constexpr int kExactDigits = 1074;  // enough for the smallest double

// Callers that pass no error string still learn of the failure from nullopt. Success leaves the
// string untouched, so an old message can remain in it.
template <class T>
std::optional<T> failWith(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

// A value as decimal digits: no leading zeros in the integer part ("" is zero).
struct Decimal {
    std::string intDigits;
    std::string fracDigits;
};

void trimLeadingZeros(std::string& s) {
    size_t n = s.find_first_not_of('0');
    s.erase(0, n == std::string::npos ? s.size() : n);
}

bool isZero(const Decimal& d) {
    return d.intDigits.find_first_not_of('0') == std::string::npos &&
           d.fracDigits.find_first_not_of('0') == std::string::npos;
}

// Rounds half away from zero to `decimals` fraction digits.
void roundTo(Decimal& d, int decimals) {
    const size_t keep = static_cast<size_t>(decimals);
    if (d.fracDigits.size() <= keep) return;
    const bool up = d.fracDigits[keep] >= '5';
    d.fracDigits.resize(keep);
    if (!up) return;
    std::string all = d.intDigits + d.fracDigits;
    size_t i = all.size();
    // Trailing nines turn to zero and the carry goes to the digit before them. For 9.995 at two
    // decimals, 999 becomes 000 and then 1000, split below into 10 and 00. An empty string also
    // gets the 1, so .5 at no decimals becomes 1.
    while (i > 0 && all[i - 1] == '9')
        all[--i] = '0';
    if (i == 0)
        all.insert(all.begin(), '1');
    else
        ++all[i - 1];
    d.intDigits = all.substr(0, all.size() - keep);
    d.fracDigits = all.substr(all.size() - keep);
}

// |value| x 100^percent / 1000^scale, rounded to `decimals` digits.
std::optional<Decimal> toDecimal(const FormatArg& arg, int decimals, int percent, int scale, bool* negative,
                                 std::string* error) {
    Decimal d;
    if (const auto* i = std::get_if<int64_t>(&arg.value)) {
        *negative = *i < 0;
        // Unsigned negation gives the right magnitude even for the smallest int64_t, whose
        // positive counterpart does not fit the signed type.
        const uint64_t magnitude = *negative ? 0 - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i);
        d.intDigits = std::to_string(magnitude);
        d.intDigits.append(static_cast<size_t>(2 * percent), '0');
        for (int s = 0; s < scale; ++s) {
            // Each step moves the last three integer digits to the front of the fraction, and the
            // padding makes sure there are three. 1234 becomes 1 and 234; 5 becomes 005 with no
            // integer digits left.
            if (d.intDigits.size() < 3) d.intDigits.insert(0, 3 - d.intDigits.size(), '0');
            d.fracDigits.insert(0, d.intDigits.substr(d.intDigits.size() - 3));
            d.intDigits.resize(d.intDigits.size() - 3);
        }
        roundTo(d, decimals);
    } else if (const auto* f = std::get_if<double>(&arg.value)) {
        if (!std::isfinite(*f)) return failWith<Decimal>(error, "a number that is not finite");
        *negative = std::signbit(*f);
        const double v = std::fabs(*f) * std::pow(100.0, percent) / std::pow(1000.0, scale);
        // Every digit of the double's exact value, so rounding is half away from zero as for whole numbers.
        char buf[1500];
        // At most 309 integer digits, a point and 1074 fraction digits make 1384 characters, which
        // fit the buffer. Because the digits are exact, 2.675, stored slightly below that value,
        // gives 2.67 at two decimals.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, kExactDigits);
        if (ec != std::errc()) return failWith<Decimal>(error, "a number too large to show");
        std::string s(buf, end);
        size_t dot = s.find('.');
        d.intDigits = s.substr(0, dot);
        if (dot != std::string::npos) d.fracDigits = s.substr(dot + 1);
        roundTo(d, decimals);
    } else {
        return failWith<Decimal>(error, "a text given where the format wants a number");
    }
    trimLeadingZeros(d.intDigits);
    // Tested after rounding, so -0.4 at no decimals gives 0 without a minus, as does negative
    // zero.
    if (isZero(d)) *negative = false;
    return d;
}

std::string grouped(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "N0", "D4", "F" ...: a letter and at most two digits. -1 precision: none given.
bool parseStandard(std::string_view f, char* letter, int* precision) {
    // False is not an error here: FormatNumber then reads the text as a custom pattern, as with
    // "#,##0". A single unknown letter still passes as standard and is refused later in
    // formatStandard.
    if (f.empty() || f.size() > 3 || !isLetter(f[0])) return false;
    int p = -1;
    for (size_t i = 1; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') return false;
        p = (p < 0 ? 0 : p * 10) + (f[i] - '0');
    }
    *letter = static_cast<char>(f[0] & ~0x20);
    *precision = p;
    return true;
}

std::optional<std::string> formatStandard(const FormatArg& arg, char letter, int precision, bool lower,
                                          std::string* error) {
    const auto* whole = std::get_if<int64_t>(&arg.value);
    switch (letter) {
        case 'D':
        case 'X': {
            if (!whole) return failWith<std::string>(error, std::string("format ") + letter + " needs a whole number");
            std::string digits;
            bool negative = false;
            if (letter == 'D') {
                negative = *whole < 0;
                digits = std::to_string(negative ? 0 - static_cast<uint64_t>(*whole) : static_cast<uint64_t>(*whole));
            } else {
                char buf[32];
                // Hex shows the 64-bit two's complement pattern, so a negative number gets no
                // minus: -1 with X gives sixteen F digits.
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(*whole), 16);
                digits.assign(buf, end);
                if (!lower)
                    for (char& c : digits)
                        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
            }
            // Precision is a minimum digit count and the minus is added afterwards, so -5 with D3
            // gives -005. The size is cast to int so that a precision of -1 compares as smaller,
            // not as a huge unsigned number.
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return negative ? "-" + digits : digits;
        }
        case 'F':
        case 'N':
        case 'P': {
            const int decimals = precision < 0 ? 2 : precision;
            bool negative = false;
            // P multiplies by 100 before rounding, so 0.125 with P0 becomes 12.5 and then "13 %".
            auto d = toDecimal(arg, decimals, letter == 'P' ? 1 : 0, 0, &negative, error);
            if (!d) return std::nullopt;
            // toDecimal cuts digits but does not pad the fraction, so 5 with N2 arrives with none
            // and is filled up to 5.00 here.
            if (d->fracDigits.size() < static_cast<size_t>(decimals))
                d->fracDigits.append(static_cast<size_t>(decimals) - d->fracDigits.size(), '0');
            std::string ip = d->intDigits.empty() ? "0" : d->intDigits;
            std::string out = (negative ? "-" : "") + (letter == 'F' ? ip : grouped(ip));
            if (decimals > 0) out += "." + d->fracDigits;
            return letter == 'P' ? out + " %" : out;
        }
        case 'G': {
            if (precision >= 0) return failWith<std::string>(error, "format G takes no precision here");
            if (whole) return std::to_string(*whole);
            if (const auto* f = std::get_if<double>(&arg.value)) {
                if (!std::isfinite(*f)) return failWith<std::string>(error, "a number that is not finite");
                char buf[64];
                // Without a precision, to_chars writes the shortest text that reads back as the
                // same double, so 0.1 stays 0.1. It may choose exponent form, whose e is then made
                // upper case.
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
                std::string s(buf, end);
                for (char& c : s)
                    if (c == 'e') c = 'E';
                return s;
            }
            return failWith<std::string>(error, "a text given where the format wants a number");
        }
        default:
            return failWith<std::string>(error, std::string("unknown number format ") + letter);
    }
}

// ---- custom patterns ----

struct Token {
    // Comma has two uses, grouping and dividing by 1000. The tokenizer does not tell them apart;
    // the position among the digit placeholders decides later.
    enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
    std::string text;  // Literal only
};

// Splits the pattern at its semicolons into one to three sections. The first is there even for an
// empty pattern, so formatCustom can index it without a check.
std::optional<std::vector<std::vector<Token>>> tokenize(std::string_view f, std::string* error) {
    std::vector<std::vector<Token>> sections(1);
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        auto& s = sections.back();
        switch (c) {
            case '0': s.push_back({Token::Zero, {}}); break;
            case '#': s.push_back({Token::Hash, {}}); break;
            case '.': s.push_back({Token::Point, {}}); break;
            case ',': s.push_back({Token::Comma, {}}); break;
            case '%': s.push_back({Token::Percent, {}}); break;
            case ';':
                if (sections.size() == 3) return failWith<std::vector<std::vector<Token>>>(error, "more than three format sections");
                sections.emplace_back();
                break;
            case '\'':
            case '"': {
                size_t close = f.find(c, i + 1);
                if (close == std::string_view::npos)
                    return failWith<std::vector<std::vector<Token>>>(error, "an unclosed quote in a number format");
                // Quoted text is taken as it stands, semicolons and digits included. Even an empty
                // pair of quotes pushes a token, so the section counts as filled: 0;'' shows
                // nothing for a negative number.
                s.push_back({Token::Literal, std::string(f.substr(i + 1, close - i - 1))});
                i = close;
                break;
            }
            case '\\':
                if (i + 1 < f.size()) s.push_back({Token::Literal, std::string(1, f[++i])});
                break;
            case 'E':
            case 'e':
                if (i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-' || f[i + 1] == '0'))
                    return failWith<std::vector<std::vector<Token>>>(error, "exponent formats are not supported");
                s.push_back({Token::Literal, std::string(1, c)});
                break;
            default:
                s.push_back({Token::Literal, std::string(1, c)});
        }
    }
    return sections;
}

bool isDigit(const Token& t) {
    return t.kind == Token::Zero || t.kind == Token::Hash;
}

// Lays digits that toDecimal has already scaled and rounded over the placeholders. The minus goes
// in front of everything, literals included, so -5 with $0 gives -$5.
std::string formatSection(const std::vector<Token>& tokens, const Decimal& d, bool minus) {
    const size_t point = [&] {
        for (size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Point) return i;
        return tokens.size();
    }();
    size_t intPlaces = 0, minInt = 0;
    bool grouping = false, seenDigit = false;
    for (size_t i = 0; i < point; ++i) {
        if (isDigit(tokens[i])) {
            // From the first 0 on, each further integer placeholder, # too, raises the minimum:
            // 0## shows 7 as 007.
            if (tokens[i].kind == Token::Zero && minInt == 0) minInt = 1;
            else if (minInt > 0) ++minInt;
            ++intPlaces;
            seenDigit = true;
        } else if (tokens[i].kind == Token::Comma && seenDigit) {
            // A comma groups when digit placeholders stand on both sides of it before the point.
            // Commas right after the last one do not, as formatCustom has counted them as
            // divisions.
            for (size_t k = i + 1; k < point; ++k)
                if (isDigit(tokens[k])) grouping = true;
        }
    }
    std::string digits = d.intDigits;
    if (digits.size() < minInt) digits.insert(0, minInt - digits.size(), '0');
    const size_t n = digits.size();

    std::string out = minus ? "-" : "";
    size_t intSeen = 0, fracSeen = 0;
    auto emitDigit = [&](size_t idx) {
        out += digits[idx];
        const size_t fromRight = n - 1 - idx;
        if (grouping && fromRight > 0 && fromRight % 3 == 0) out += ',';
    };
    auto emitExcess = [&](size_t upTo) {
        for (size_t idx = 0; idx < upTo; ++idx)
            emitDigit(idx);
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (i < point && isDigit(t)) {
            // Digits that outnumber the placeholders come out at the first one, so none is lost.
            // 1234 with 0-00 prints 1 here, then 2, the dash, 3 and 4, giving 12-34.
            if (intSeen == 0 && n > intPlaces) emitExcess(n - intPlaces);
            const size_t pos = intPlaces - 1 - intSeen;
            // Places count from the right, and a # beyond the number's length prints nothing: 7
            // with #,##0 passes three placeholders and gives 7.
            if (pos < n) emitDigit(n - 1 - pos);
            ++intSeen;
        } else if (i == point) {
            // With no placeholder before the point, the integer digits go out here, so 12.5 with
            // .00 gives 12.50.
            if (intPlaces == 0) emitExcess(n);
            if (!d.fracDigits.empty()) out += '.';
        } else if (i > point && isDigit(t)) {
            if (fracSeen < d.fracDigits.size()) out += d.fracDigits[fracSeen];
            ++fracSeen;
        } else if (t.kind == Token::Percent) {
            out += '%';
        } else if (t.kind == Token::Literal) {
            out += t.text;
        }
    }
    return out;
}

std::optional<std::string> formatCustom(const FormatArg& arg, std::string_view f, std::string* error) {
    if (std::holds_alternative<std::string>(arg.value))
        return failWith<std::string>(error, "a text given where the format wants a number");
    auto sections = tokenize(f, error);
    if (!sections) return std::nullopt;
    const bool negative = std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return false;
            else return v < 0;
        },
        arg.value);
    const bool zero = std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) return false;
            else return v == 0;
        },
        arg.value);
    size_t pick = 0;
    // The value as given, before rounding, picks the section. An empty one falls back to the
    // first, so -5 with "0;" still gives -5.
    if (negative && sections->size() >= 2 && !(*sections)[1].empty()) pick = 1;
    if (zero && sections->size() == 3 && !(*sections)[2].empty()) pick = 2;
    const auto& tokens = (*sections)[pick];

    size_t point = tokens.size();
    int percent = 0, scale = 0, maxFrac = 0, minFrac = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Point && point == tokens.size()) point = i;
        if (t.kind == Token::Percent) ++percent;
        if (i > point && isDigit(t)) {
            ++maxFrac;
            if (t.kind == Token::Zero) minFrac = maxFrac;
        }
    }
    // Commas right after the last integer placeholder divide by 1000 each.
    size_t lastDigit = point;
    for (size_t i = 0; i < point; ++i)
        if (isDigit(tokens[i])) lastDigit = i;
    // With 0,.0 the comma gives scale 1, so 1234 becomes 1.234 and shows as 1.2. If lastDigit
    // still equals point there is no integer placeholder, and commas divide nothing.
    if (lastDigit < point)
        for (size_t k = lastDigit + 1; k < point && tokens[k].kind == Token::Comma; ++k)
            ++scale;
    bool valueNegative = false;
    auto d = toDecimal(arg, maxFrac, percent, scale, &valueNegative, error);
    if (!d) return std::nullopt;
    // The digits were rounded to maxFrac places, and this removes the zeros a trailing # leaves
    // out: 1.5 with 0.0## has 500 and keeps 5.
    while (static_cast<int>(d->fracDigits.size()) > minFrac && d->fracDigits.back() == '0')
        d->fracDigits.pop_back();
    // A section meant for negative numbers brings its own marks, so the minus is added for the
    // first section alone: -5 with 0;(0) gives (5).
    return formatSection(tokens, *d, valueNegative && pick == 0);
}

// Skips UTF-8 continuation bytes, whose top two bits are 10, so a letter of several bytes takes
// one place in the alignment width.
size_t codepoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// One "{index[,alignment][:format]}" item of a composite format.
struct Placeholder {
    int index = 0;
    int alignment = 0;  // negative: left-aligned
    std::string_view numberFormat;
};

// Reads a whole number at `j`, at most `max`; nullopt when there is no digit or it runs past `max`.
std::optional<int> readNumber(std::string_view format, size_t& j, int max, const char* tooLarge,
                              const char* missing, std::string* error) {
    int value = 0;
    const size_t at = j;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        value = value * 10 + (format[j++] - '0');
        if (value > max) return failWith<int>(error, tooLarge);
    }
    // Spaces are not skipped, so "{ 0}" counts as having no index.
    if (j == at) return failWith<int>(error, missing);
    return value;
}

// Reads the placeholder whose '{' is at `i`; on success `i` is left on its closing '}'.
std::optional<Placeholder> readPlaceholder(std::string_view format, size_t& i, std::string* error) {
    Placeholder p;
    size_t j = i + 1;
    auto index = readNumber(format, j, kMaxIndex, "a placeholder index too large", "a placeholder without an index",
                            error);
    if (!index) return std::nullopt;
    p.index = *index;
    if (j < format.size() && format[j] == ',') {
        ++j;
        const bool left = j < format.size() && format[j] == '-';
        if (left) ++j;
        auto width =
            readNumber(format, j, kMaxAlignment, "an alignment too wide", "an alignment without a width", error);
        if (!width) return std::nullopt;
        p.alignment = left ? -*width : *width;
    }
    if (j < format.size() && format[j] == ':') {
        const size_t at = ++j;
        // An opening brace ends the scan too and then fails the check below, so a number format
        // cannot contain braces, even in quotes.
        while (j < format.size() && format[j] != '}' && format[j] != '{')
            ++j;
        p.numberFormat = format.substr(at, j - at);
    }
    if (j >= format.size() || format[j] != '}') return failWith<Placeholder>(error, "an unclosed placeholder");
    i = j;
    return p;
}

// The placeholder's value as text, padded to its alignment.
std::optional<std::string> placeholderText(const Placeholder& p, const std::span<const FormatArg>& args,
                                           std::string* error) {
    if (p.index >= static_cast<int>(args.size()))
        return failWith<std::string>(error, "the text uses {" + std::to_string(p.index) + "} but has " +
                                                std::to_string(args.size()) + " values");
    const FormatArg& arg = args[static_cast<size_t>(p.index)];
    std::optional<std::string> piece;
    // "{0:}" has an empty format and is treated like {0}. A text value with a number format goes
    // to FormatNumber, which refuses it.
    if (!p.numberFormat.empty()) {
        piece = FormatNumber(arg, p.numberFormat, error);
    } else if (const auto* s = std::get_if<std::string>(&arg.value)) {
        piece = *s;
    } else {
        piece = FormatNumber(arg, "G", error);
    }
    if (!piece) return std::nullopt;
    const size_t width = static_cast<size_t>(p.alignment < 0 ? -p.alignment : p.alignment);
    const size_t len = codepoints(*piece);
    // Pads but does not cut: 42 gets three spaces in front with {0,5} and three behind with
    // {0,-5}.
    if (len < width) {
        if (p.alignment > 0)
            piece->insert(0, width - len, ' ');
        else
            piece->append(width - len, ' ');
    }
    return piece;
}

// Walks `format`; with `args` it also writes the result. Returns the highest index + 1.
std::optional<int> walk(std::string_view format, const std::span<const FormatArg>* args, std::string* out,
                        std::string* error) {
    int count = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A doubled brace stands for one literal brace and is handled before placeholders, so
        // {{0}} prints {0} and uses no value.
        const bool doubled = i + 1 < format.size() && format[i + 1] == c;
        if (c == '}' && !doubled) return failWith<int>(error, "a lone '}'");
        if ((c == '{' || c == '}') && doubled) {
            if (out) *out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            if (out) *out += c;
            continue;
        }
        auto p = readPlaceholder(format, i, error);
        if (!p) return std::nullopt;
        // Values are found by position, so a text with {2} alone needs three of them, even though
        // two go unused.
        count = std::max(count, p->index + 1);
        if (!args) {
            // Check the pattern against a sample number so a broken one shows at bake time.
            if (!p->numberFormat.empty() && !FormatNumber(FormatArg(int64_t{1}), p->numberFormat, error))
                return std::nullopt;
            continue;
        }
        // A caller that passes args must pass `out` as well, because the append below does not
        // test it.
        auto piece = placeholderText(*p, *args, error);
        if (!piece) return std::nullopt;
        *out += *piece;
    }
    return count;
}

}  // namespace

std::optional<std::string> FormatNumber(const FormatArg& value, std::string_view numberFormat,
                                        std::string* error) {
    char letter = 0;
    int precision = -1;
    if (parseStandard(numberFormat, &letter, &precision)) {
        if (precision > kMaxPrecision) return failWith<std::string>(error, "a precision too large");
        return formatStandard(value, letter, precision, numberFormat[0] == 'x', error);
    }
    return formatCustom(value, numberFormat, error);
}

std::optional<std::string> CompositeFormat(std::string_view format, std::span<const FormatArg> args,
                                           std::string* error) {
    std::string out;
    // A failure drops the text built so far, so the caller gets the full result or nullopt.
    if (!walk(format, &args, &out, error)) return std::nullopt;
    return out;
}

std::optional<int> CompositeArgumentCount(std::string_view format, std::string* error) {
    return walk(format, nullptr, nullptr, error);
}
