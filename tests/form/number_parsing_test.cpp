// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"
#include "form/number_parsing.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace corvane {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct ParseCase {
    const char* text;
    double value;
};

class ParsesNumber : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsesNumber, ToTheCorrectlyRoundedDouble) {
    const double parsed = parseNumber(GetParam().text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed), std::bit_cast<std::uint64_t>(GetParam().value))
        << GetParam().text << " -> " << parsed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParsesNumber,
    ::testing::Values(ParseCase{"4.76", 4.76}, ParseCase{"  7.2\t", 7.2},
                      ParseCase{"\n-3\r\n", -3.0}, ParseCase{"+2.5", 2.5}, ParseCase{"1e3", 1000.0},
                      ParseCase{"1E-3", 0.001}, ParseCase{"2.5e+2", 250.0}, ParseCase{".5", 0.5},
                      ParseCase{"5.", 5.0}, ParseCase{"-0", -0.0}, ParseCase{"007", 7.0},
                      ParseCase{"0.1", 0.1}, ParseCase{"2.675", 2.675},
                      // Halfway between two doubles: correctly rounded to even.
                      ParseCase{"9007199254740993", 9007199254740992.0},
                      ParseCase{"1.7976931348623157e308", 1.7976931348623157e308},
                      ParseCase{"4.9406564584124654e-324", 5e-324},
                      // Beyond the double range: infinity, or zero, with the sign kept.
                      ParseCase{"1e400", inf}, ParseCase{"-1e400", -inf}, ParseCase{"1e-400", 0.0},
                      ParseCase{"-1e-400", -0.0}, ParseCase{"1e99999999999999999999", inf},
                      ParseCase{"0.000000001e-320", 0.0}, ParseCase{"123456789e305", inf},
                      ParseCase{"inf", inf}, ParseCase{"-Infinity", -inf}, ParseCase{"+INF", inf},
                      ParseCase{" iNfInItY ", inf}));

TEST(ParsesNumber, NanInAnyCase) {
    for (const char* text : {"nan", "NaN", "-nan", "+NAN", " nan "}) {
        EXPECT_TRUE(std::isnan(parseNumber(text))) << text;
    }
}

class RefusesText : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusesText, WithAConversionFailureNamingIt) {
    const std::string text = GetParam();
    try {
        parseNumber(text);
        FAIL() << "accepted \"" << text << "\"";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Conversion);
        EXPECT_NE(std::string(failure.what()).find("\"" + text + "\""), std::string::npos)
            << failure.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusesText,
                         ::testing::Values("", "   ", "abc", "1,5", "0x10", "0x1p3", "1e", "1e+",
                                           "e5", ".", "-", "+-1", "--1", "1.2.3", "4.76abc", "4 76",
                                           "nan(123)", "infin", "inff", "1_000", "١٢"));

} // namespace
} // namespace corvane
