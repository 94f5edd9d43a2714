// SPDX-License-Identifier: GPL-3.0-or-later
// The scaled evaluation of species fractions, which the solution chemistry uses at every pH.
#include "model/fractions_at_ph.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct ScalingCase {
    std::string name;
    std::vector<double> pks;
    std::vector<double> pHs;
};

class ScaledFractions : public ::testing::TestWithParam<ScalingCase> {};

// Where the plain sum is finite the two evaluations are one and the same arithmetic.
TEST_P(ScaledFractions, AreBitForBitThePlainOnesWhereTheSumIsFinite) {
    const ScalingCase& c = GetParam();
    const SpeciesFractions fractions(c.pks);
    std::vector<double> scaled(fractions.speciesCount());
    for (double pH : c.pHs) {
        const std::vector<double> plain = fractions.evaluate(pH);
        fractions.evaluateScaled(pH, scaled);
        for (std::size_t k = 0; k < plain.size(); ++k) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(scaled[k]),
                      std::bit_cast<std::uint64_t>(plain[k]))
                << "pH " << pH << " species " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledFractions,
    ::testing::Values(ScalingCase{"Phosphoric", {2.15, 7.20, 12.35}, {-3, 0, 2.15, 7.2, 14, 40}},
                      ScalingCase{"Edta", {0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, {-10, 1, 6, 13}},
                      ScalingCase{"WidePkas", {-5, 0, 5, 10, 15, 20}, {-20, 0, 7.5, 30}},
                      ScalingCase{"NoPka", {}, {0, 7}}),
    [](const auto& info) { return info.param.name; });

// Six pKa of 50: beta_6 = 1e300, and at pH -10 the term 1e300 x 1e60 overflows, so the
// plain evaluation gives 1 / inf = 0 for every fraction. Scaled, the fully protonated
// species holds all but alpha5 / alpha6 = Ka / h = 10^-50 / 10^10 = 1e-60 of the acid.
TEST(ScaledFractions, StayNormalisedWhereThePlainSumOverflows) {
    const SpeciesFractions fractions(std::vector<double>(6, 50.0));
    const std::vector<double> plain = fractions.evaluate(-10);
    EXPECT_EQ(plain[6], 0.0); // the failure the scaled form exists for
    std::vector<double> scaled(7);
    fractions.evaluateScaled(-10, scaled);
    EXPECT_EQ(scaled[6], 1.0);
    EXPECT_NEAR(scaled[5], 1e-60, 1e-72);
    EXPECT_NEAR(scaled[4], 1e-120, 1e-132);
    EXPECT_EQ(scaled[0], 0.0); // 10^-360 is below the smallest double
}

} // namespace
} // namespace corvane
