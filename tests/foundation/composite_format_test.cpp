/*
 * Checks CompositeFormat and CompositeArgumentCount through tables of cases. One table pairs a
 * format and its values with the exact text wanted, and the other holds formats and values that
 * must be refused. Each row becomes a test of its own, and the single body behind each table
 * fetches its row with GetParam. A refusal has to show twice, as a result that tests false and as
 * a filled error string. The counting test at the end needs no values, since it looks at the
 * format alone.
 */
#include "foundation/composite_format.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, FillTheirPlaceholders) {
    const FormatCase& c = GetParam();
    std::string error;
    auto out = CompositeFormat(c.format, c.args, &error);
    // Stops the test here on a refusal, because the next line dereferences the result. The error
    // string is printed so that a failing row explains itself.
    ASSERT_TRUE(out) << c.format << ": " << error;
    EXPECT_EQ(*out, c.expected) << c.format;
}

// Doubled braces are literal, so {{{0}}} with 7 gives {7}. A section after the semicolon serves
// negative numbers, so -3 in +{0:#,##0;''} leaves only the plus sign. The comma just before K
// divides by a thousand: 1234567 becomes 1234.567, which rounds to 1,235K. A positive width pads
// on the left and a negative one on the right.
INSTANTIATE_TEST_SUITE_P(
    CompositeFormat, Formats,
    testing::Values(
        FormatCase{"{0}/{1}", {3, 5}, "3/5"},
        FormatCase{"{1} before {0}, {1} again", {"a", "b"}, "b before a, b again"},
        FormatCase{"x{0}", {int64_t{-12}}, "x-12"},
        FormatCase{"{{{0}}}", {7}, "{7}"},
        FormatCase{"{0:#,##0}", {1234567}, "1,234,567"},
        FormatCase{"{0:#,##0}", {0}, "0"},
        FormatCase{"{0:#,##0}", {-1500}, "-1,500"},
        FormatCase{"{0:#,##0}", {999.5}, "1,000"},
        FormatCase{"+{0:#,##0;''}", {2500}, "+2,500"},
        FormatCase{"+{0:#,##0;''}", {-3}, "+"},
        FormatCase{"{0:N0}", {1234567}, "1,234,567"},
        FormatCase{"{0:N0}", {100}, "100"},  // no separator before a first group of three
        FormatCase{"{0:N0}", {-123456}, "-123,456"},
        FormatCase{"{0:N2}", {1234.5678}, "1,234.57"},
        FormatCase{"{0:N}", {12}, "12.00"},
        FormatCase{"{0:F1}", {2.25}, "2.3"},  // an exact tie rounds away from zero
        FormatCase{"{0:F2}", {1.005}, "1.00"},  // the double is just below 1.005
        FormatCase{"{0:F2}", {3}, "3.00"},
        FormatCase{"{0:0.0}", {0.04}, "0.0"},
        FormatCase{"{0:0.##}", {1.5}, "1.5"},
        FormatCase{"{0:0.##}", {2.0}, "2"},
        FormatCase{"{0:D04}", {12}, "0012"},
        FormatCase{"{0:X}", {255}, "FF"},
        FormatCase{"{0:P0}", {0.25}, "25 %"},
        FormatCase{"{0:0%}", {0.5}, "50%"},
        FormatCase{"{0:#,##0,K}", {1234567}, "1,235K"},
        FormatCase{"{0:00}:{1:00}", {5, 7}, "05:07"},
        FormatCase{"{0:(###) ###-####}", {int64_t{5551234567}}, "(555) 123-4567"},
        FormatCase{"[{0,4}|{1,-4}]", {7, "ab"}, "[   7|ab  ]"},
        FormatCase{"{0}", {1.5}, "1.5"},
        FormatCase{"no placeholders", {}, "no placeholders"}));

struct MismatchCase {
    const char* format;
    std::vector<FormatArg> args;
};

class Mismatches : public testing::TestWithParam<MismatchCase> {};

TEST_P(Mismatches, GiveNoTextAndSayWhy) {
    const MismatchCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(CompositeFormat(c.format, c.args, &error)) << c.format;
    EXPECT_FALSE(error.empty()) << c.format;
}

// The infinity row uses a format that works for 0.04 in the table above, so it is the value that
// gets refused there, not the format.
INSTANTIATE_TEST_SUITE_P(CompositeFormat, Mismatches,
                         testing::Values(MismatchCase{"{0}/{1}", {3}},          // too few values
                                         MismatchCase{"{0:#,##0}", {"many"}},  // a text where a number goes
                                         MismatchCase{"{0:Q}", {1}},           // no such format
                                         MismatchCase{"{0:D}", {1.5}},         // D is for whole numbers
                                         MismatchCase{"{0", {1}},              // unclosed
                                         MismatchCase{"{a}", {1}},             // no index
                                         MismatchCase{"100}", {}},             // a lone brace
                                         MismatchCase{"{0:%s%n}", {"x"}},      // printf never runs
                                         MismatchCase{"{0,99999}", {1}},       // an unbounded width
                                         MismatchCase{"{0:0.0}", {std::numeric_limits<double>::infinity()}}));

TEST(CompositeArgumentCount, CountsAndValidatesWithoutValues) {
    EXPECT_EQ(CompositeArgumentCount("Stage {0}"), 1);
    // The count is the highest index plus one, not the number of placeholders: {2:N0} and {0} are
    // two placeholders but need three values.
    EXPECT_EQ(CompositeArgumentCount("{2:N0} and {0}"), 3);
    EXPECT_EQ(CompositeArgumentCount("plain"), 0);
    EXPECT_FALSE(CompositeArgumentCount("{0:Q}"));
    EXPECT_FALSE(CompositeArgumentCount("half {0"));
}

}  // namespace
