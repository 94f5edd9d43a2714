// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"
#include "model/number_text.h"
#include "model/ph_grid.h"
#include "non_finite.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::inf;
using test::nan;

std::vector<std::string> printed(const std::vector<double>& grid) {
    std::vector<std::string> texts;
    for (double p : grid) {
        texts.push_back(phText(p));
    }
    return texts;
}

struct GridCase {
    const char* name;
    double ini, fin, step;
    std::vector<std::string> points;
};

class PhGridPoints : public ::testing::TestWithParam<GridCase> {};

TEST_P(PhGridPoints, FollowEvenlySpacedSequenceArithmetic) {
    const auto& c = GetParam();
    EXPECT_EQ(printed(phGrid(c.ini, c.fin, c.step)), c.points);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhGridPoints,
    ::testing::Values(
        GridCase{"HalfSteps", 0, 1, 0.5, {"0.0", "0.5", "1.0"}},
        GridCase{"EqualEnds", 2, 2, 0.1, {"2.0"}}, GridCase{"EqualEndsZeroStep", 2, 2, 0, {"2.0"}},
        GridCase{"StepNotDividingRange", 0, 1, 0.3, {"0.0", "0.3", "0.6", "0.9", "1.2"}},
        GridCase{"QuotientJustAboveWhole",
                 0,
                 1.1,
                 0.1,
                 {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0",
                  "1.1", "1.2"}},
        GridCase{"NegativeStepSmallerThanRange", 0, 1, -0.1, {}},
        GridCase{"NegativeStepLargerThanRange", 0, 1, -1.5, {"0.0"}},
        GridCase{"SpanExactlyZero", 0, 1, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhGrid, CountsMatchTheWholeScale) {
    const auto full = phGrid(0, 14, 0.1);
    ASSERT_EQ(full.size(), 141u);
    EXPECT_EQ(phText(full.back()), "14.0");
    EXPECT_EQ(phGrid(0.1, 14, 0.1).size(), 140u);
    EXPECT_EQ(phGrid(0, 14, 0.0001).size(), 140001u);
}

TEST(PhGrid, LaterPointsUseTheFirstDifference) {
    // point k >= 2 is ini + k * ((ini + step) - ini), not ini + k * step
    const double ini = 0.1, step = 0.7;
    const auto grid = phGrid(ini, 3, step);
    const double d = (ini + step) - ini;
    ASSERT_GE(grid.size(), 3u);
    EXPECT_EQ(grid[1], ini + step);
    EXPECT_EQ(grid[2], ini + 2.0 * d);
}

struct FailingGrid {
    const char* name;
    double ini, fin, step;
    FailureKind kind;
};

class PhGridFailures : public ::testing::TestWithParam<FailingGrid> {};

TEST_P(PhGridFailures, FailWithTheirKind) {
    const auto& c = GetParam();
    try {
        phGrid(c.ini, c.fin, c.step);
        FAIL() << "expected a failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), c.kind) << failure.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhGridFailures,
    ::testing::Values(FailingGrid{"ZeroStep", 0, 1, 0, FailureKind::DivisionByZero},
                      FailingGrid{"InfiniteEnds", inf, inf, 0.1, FailureKind::Length},
                      FailingGrid{"NanEnd", 0, nan, 0.1, FailureKind::Length},
                      FailingGrid{"InfiniteEnd", 0, inf, 0.1, FailureKind::Length},
                      FailingGrid{"BeyondInt64", 0, 1e300, 1e-10, FailureKind::Length},
                      FailingGrid{"TinyStep", 0, 14, 1e-12, FailureKind::Length}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhGrid, BoundIsTheLastAllowedLength) {
    EXPECT_EQ(phGrid(1, maxGridPoints, 1).size(), maxGridPoints);
    try {
        phGrid(1, maxGridPoints + 1, 1);
        FAIL() << "expected a length failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Length);
        EXPECT_EQ(std::string(failure.what()),
                  "a pH range of 1000001 points was asked for; at most 1000000 are allowed");
    }
}

struct PlannedGrid {
    const char* name;
    double ini, fin, step;
};

class GridPlans : public ::testing::TestWithParam<PlannedGrid> {};

// A streamed table must list the very points the window's table holds.
TEST_P(GridPlans, PointsAreThoseOfTheLaidOutGrid) {
    const auto& c = GetParam();
    const std::vector<double> grid = phGrid(c.ini, c.fin, c.step);
    const GridPlan plan = planGrid(c.ini, c.fin, c.step);
    ASSERT_EQ(plan.count, grid.size());
    for (std::size_t k = 0; k < grid.size(); ++k) {
        EXPECT_EQ(plan.point(k), grid[k]) << "point " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridPlans,
                         ::testing::Values(PlannedGrid{"EqualEnds", 2, 2, 0.1},
                                           PlannedGrid{"EqualEndsNanStep", 2, 2, nan},
                                           PlannedGrid{"QuotientJustAboveWhole", 0, 1.1, 0.1},
                                           PlannedGrid{"UnevenStep", 0.1, 3, 0.7},
                                           PlannedGrid{"WholeScale", 0, 14, 0.0001},
                                           PlannedGrid{"NegativeStep", 0, 1, -1.5},
                                           PlannedGrid{"Empty", 0, 1, -0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridPlan, HasNoBoundOnItsLength) {
    // ceil(((14 + 1e-6) - 0) / 1e-6) = ceil(14000001.0000000) = 14000001, ten times the bound;
    // its last point 14000000 * 1e-6 reads 14.0 to the hundredth.
    const GridPlan fine = planGrid(0, 14, 1e-6);
    EXPECT_EQ(fine.count, 14'000'001u);
    EXPECT_EQ(phText(fine.point(fine.count - 1)), "14.0");
    // 14e12 + 1 points: far beyond memory, yet a length.
    EXPECT_GT(planGrid(0, 14, 1e-12).count, 13'999'999'999'999u);
}

TEST(GridPlan, FailsAsTheGridDoesShortOfTheBound) {
    const FailingGrid failing[] = {
        {"ZeroStep", 0, 1, 0, FailureKind::DivisionByZero},
        {"NanEnd", 0, nan, 0.1, FailureKind::Length},
        {"InfiniteEnd", 0, inf, 0.1, FailureKind::Length},
        {"BeyondInt64", 0, 1e300, 1e-10, FailureKind::Length},
    };
    for (const FailingGrid& c : failing) {
        try {
            planGrid(c.ini, c.fin, c.step);
            ADD_FAILURE() << c.name << ": expected a failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), c.kind) << c.name;
        }
    }
}

} // namespace
} // namespace corvane
