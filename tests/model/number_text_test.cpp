#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace corvane {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    double value;
    const char* text;
};

class PhText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PhText, RoundsToHundredthsAndPrintsShortest) {
    EXPECT_EQ(phText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhText,
    ::testing::Values(TextCase{7.0, "7.0"}, TextCase{4.76, "4.76"}, TextCase{0.1, "0.1"},
                      TextCase{13.9, "13.9"}, TextCase{-1.5, "-1.5"}, TextCase{0.0, "0.0"},
                      // 2.675 x 100 is exactly 267.5, which rounds to the even 268.
                      TextCase{2.675, "2.68"}, TextCase{2.665, "2.66"},
                      TextCase{0.8999999999999999, "0.9"}, TextCase{-0.001, "-0.0"},
                      TextCase{-0.0, "-0.0"}, TextCase{0.004, "0.0"}, TextCase{0.005, "0.0"},
                      TextCase{1e16, "1e+16"}, TextCase{1e15, "1000000000000000.0"},
                      TextCase{123456.789, "123456.79"}, TextCase{inf, "inf"},
                      TextCase{-inf, "-inf"}, TextCase{nan, "nan"}, TextCase{-nan, "nan"},
                      // pH x 100 overflows to infinity.
                      TextCase{1.7e308, "inf"}, TextCase{-1.7e308, "-inf"}));

class ShortestText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ShortestText, IsPositionalInsideTheMiddleRangeAndScientificOutside) {
    EXPECT_EQ(shortestText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortestText,
    ::testing::Values(TextCase{4.76, "4.76"}, TextCase{10.0, "10.0"}, TextCase{2.15, "2.15"},
                      TextCase{1e-4, "0.0001"}, TextCase{1e-05, "1e-05"},
                      TextCase{1.5e-05, "1.5e-05"}, TextCase{1e16, "1e+16"},
                      TextCase{9999999999999998.0, "9999999999999998.0"},
                      TextCase{0.1 + 0.2, "0.30000000000000004"},
                      TextCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                      TextCase{5e-324, "5e-324"}, TextCase{-123.0, "-123.0"},
                      TextCase{0.0, "0.0"}, TextCase{-0.0, "-0.0"}, TextCase{inf, "inf"},
                      TextCase{-inf, "-inf"}, TextCase{nan, "nan"}));

class FractionText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FractionText, HasThreeDecimalsAndAnUpperCaseExponent) {
    EXPECT_EQ(fractionText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FractionText,
    ::testing::Values(TextCase{0.5, "5.000E-01"}, TextCase{1.0, "1.000E+00"},
                      TextCase{1.738e-05, "1.738E-05"}, TextCase{0.0, "0.000E+00"},
                      TextCase{-0.0, "-0.000E+00"}, TextCase{0.99996, "1.000E+00"},
                      // Exact ties go to the even digit.
                      TextCase{0.53125, "5.312E-01"}, TextCase{0.59375, "5.938E-01"}, TextCase{2.0625, "2.062E+00"},
                      TextCase{0.0625, "6.250E-02"}, TextCase{1e100, "1.000E+100"},
                      TextCase{5e-324, "4.941E-324"}, TextCase{-2.5e-7, "-2.500E-07"},
                      TextCase{inf, "INF"}, TextCase{-inf, "-INF"}, TextCase{nan, "NAN"},
                      TextCase{-nan, "NAN"}));

TEST(FractionText, NanFromZeroTimesInfinityHasNoSign) {
    volatile double zero = 0.0;
    const double product = zero * inf;
    ASSERT_TRUE(std::isnan(product));
    EXPECT_EQ(fractionText(product), "NAN");
}

TEST(NumberTextAppend, AddsToWhatIsThere) {
    std::string out = "x";
    appendPhText(out, 4.76);
    appendFractionText(out, 0.5);
    appendShortestText(out, 10.0);
    EXPECT_EQ(out, "x4.765.000E-0110.0");
}

} // namespace
} // namespace corvane
