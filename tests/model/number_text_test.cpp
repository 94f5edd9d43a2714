// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/number_text.h"
#include "non_finite.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::inf;
using test::nan;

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
                      TextCase{5e-324, "5e-324"}, TextCase{-123.0, "-123.0"}, TextCase{0.0, "0.0"},
                      TextCase{-0.0, "-0.0"}, TextCase{inf, "inf"}, TextCase{-inf, "-inf"},
                      TextCase{nan, "nan"}));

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
                      TextCase{0.53125, "5.312E-01"}, TextCase{0.59375, "5.938E-01"},
                      TextCase{2.0625, "2.062E+00"}, TextCase{0.0625, "6.250E-02"},
                      TextCase{1e100, "1.000E+100"}, TextCase{5e-324, "4.941E-324"},
                      TextCase{-2.5e-7, "-2.500E-07"}, TextCase{inf, "INF"}, TextCase{-inf, "-INF"},
                      TextCase{nan, "NAN"}, TextCase{-nan, "NAN"}));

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

// The exact reference: printf-style rounding of the exact binary value, upper-cased.
std::string referenceFractionText(double x) {
    std::array<char, 64> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x,
                                   std::chars_format::scientific, 3)
                         .ptr;
    std::string text(buffer.data(), end);
    text[text.find('e')] = 'E';
    return text;
}

// Random magnitudes over the whole double range, plus values sitting on rounding ties and
// decade edges, where a shortcut through floating-point scaling would slip.
std::vector<double> awkwardValues() {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<std::uint64_t> anyBits;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    for (int k = 0; k < 200000; ++k) {
        const double x = std::bit_cast<double>(anyBits(random));
        if (std::isfinite(x)) {
            values.push_back(x);
        }
        values.push_back(unit(random));
        values.push_back(std::pow(10.0, -unit(random) * 80));
    }
    for (int e = -320; e <= 308; ++e) {
        const double decade = std::pow(10.0, e);
        for (double m : {1.0, 9.9995, 9.9994999, 1.0005, 1.2345, 5.0005, 9.9999999999}) {
            const double x = m * decade;
            if (std::isfinite(x)) {
                values.insert(values.end(),
                              {x, std::nextafter(x, 0.0), std::nextafter(x, 1e308), -x});
            }
        }
    }
    for (double tie = 1.0; tie < 1e6; tie *= 2) {
        values.push_back(0.53125 * tie); // dyadic ties at the fourth digit and beyond
        values.push_back(1.0 / (1 << 10) * tie);
    }
    return values;
}

TEST(FractionText, MatchesExactRoundingEverywhere) {
    for (double x : awkwardValues()) {
        ASSERT_EQ(fractionText(x), referenceFractionText(x)) << std::hexfloat << x;
    }
}

TEST(PhText, MatchesShortestTextOfTheRoundedValueEverywhere) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> pH(-20, 20);
    std::vector<double> values = awkwardValues();
    for (int k = 0; k < 200000; ++k) {
        values.push_back(pH(random));
        values.push_back(std::round(pH(random) * 1000) / 1000); // on and near half hundredths
    }
    for (double x : values) {
        ASSERT_EQ(phText(x), shortestText(roundedPh(x))) << std::hexfloat << x;
    }
}

} // namespace
} // namespace corvane
