// SPDX-License-Identifier: GPL-3.0-or-later
#include "non_finite.h"
#include "plot/fraction_scale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace corvane {
namespace {

using test::inf;
using test::nan;

// The linear range leaves 0.05 free on each side of the fractions 0 to 1. The log range is in
// log10 units, so its top of 0.5 lies half a decade above log10(1) = 0, and its bottom of -10
// stands for a fraction of 1e-10.
TEST(FractionScale, DefaultRangesAreTheWholeFractionsAndTenDecades) {
    EXPECT_EQ(defaultFractionRange(FractionScale::Linear).min, -0.05);
    EXPECT_EQ(defaultFractionRange(FractionScale::Linear).max, 1.05);
    EXPECT_EQ(defaultFractionRange(FractionScale::Log).min, -10.0);
    EXPECT_EQ(defaultFractionRange(FractionScale::Log).max, 0.5);
}

// One input curve and the points expected from it. `points` may be shorter than `fractions`,
// because the log scale drops values that have no finite logarithm; a NaN y in `points` means that
// a NaN is expected there.
struct ScaleCase {
    const char* name;
    std::vector<double> fractions; // at pH 0, 1, 2, ...
    FractionScale scale;
    std::vector<QPointF> points;
};

class ScaledPointsTest : public ::testing::TestWithParam<ScaleCase> {};

// Each pH is the index of its fraction, so the x of a returned point tells which input it came
// from. In the last log case the expected x values 1 and 6 prove that 0.5 and 1.0 survived with
// their own pH, not renumbered.
TEST_P(ScaledPointsTest, KeepOrLeaveOutEachPoint) {
    const ScaleCase& c = GetParam();
    std::vector<double> pHs;
    for (std::size_t i = 0; i < c.fractions.size(); ++i) {
        pHs.push_back(static_cast<double>(i));
    }
    const QList<QPointF> points = scaledPoints(pHs, c.fractions, c.scale);
    // This has to stop the test on a mismatch, since the loop below indexes `points` by the
    // expected count.
    ASSERT_EQ(points.size(), static_cast<qsizetype>(c.points.size()));
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        SCOPED_TRACE(i);
        const QPointF& got = points[static_cast<qsizetype>(i)];
        EXPECT_EQ(got.x(), c.points[i].x());
        // NaN compares unequal even to itself, so an expected NaN needs its own check.
        if (std::isnan(c.points[i].y())) {
            EXPECT_TRUE(std::isnan(got.y()));
        } else {
            // Allows a few units in the last place, for rounding in log10.
            EXPECT_DOUBLE_EQ(got.y(), c.points[i].y());
        }
    }
}

// log10 of powers of ten is exact in a correctly rounded libm; 4.9406564584124654e-324 (the
// smallest subnormal, 2^-1074) has log10 = -1074 * log10(2) = -323.3062153431158.
INSTANTIATE_TEST_SUITE_P(Cases, ScaledPointsTest,
                         ::testing::Values(ScaleCase{"LinearKeepsEverything",
                                                     {1.0, 0.0, 0.25, nan},
                                                     FractionScale::Linear,
                                                     {{0, 1.0}, {1, 0.0}, {2, 0.25}, {3, nan}}},
                                           ScaleCase{"LogOfOneIsZero",
                                                     {1.0, 1.0},
                                                     FractionScale::Log,
                                                     {{0, 0.0}, {1, 0.0}}},
                                           ScaleCase{"LogOfPowersOfTen",
                                                     {0.1, 0.01, 1e-10, 1e-300},
                                                     FractionScale::Log,
                                                     {{0, -1}, {1, -2}, {2, -10}, {3, -300}}},
                                           ScaleCase{"LogOfTheSmallestSubnormal",
                                                     {4.9406564584124654e-324},
                                                     FractionScale::Log,
                                                     {{0, -323.3062153431158}}},
                                           ScaleCase{"LogLeavesOutWhatHasNoFiniteLogarithm",
                                                     {0.0, 0.5, -0.0, -1e-3, inf, nan, 1.0},
                                                     FractionScale::Log,
                                                     {{1, -0.3010299956639812}, {6, 0.0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shorter list sets the count, whichever it is: three pH values with two fractions give 2
// points, one pH with two fractions gives 1. Both fractions are positive, so the log scale drops
// neither and the count depends on the lengths alone.
TEST(FractionScale, OnlyThePointsThatHaveBothAPhAndAFractionAreShown) {
    const std::vector<double> pHs{0, 1, 2};
    const std::vector<double> fractions{1.0, 0.1};
    EXPECT_EQ(scaledPoints(pHs, fractions, FractionScale::Linear).size(), 2);
    EXPECT_EQ(scaledPoints(std::vector<double>{0}, fractions, FractionScale::Log).size(), 1);
}

} // namespace
} // namespace corvane
