// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/axis_ticks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

struct TickCase {
    double min, max;
    int maxTicks;
    double interval;
    int decimals;
};

class TickSpacingTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickSpacingTest, IsTheSmallestRoundIntervalThatFits) {
    const TickCase& c = GetParam();
    const TickSpacing spacing = tickSpacing(c.min, c.max, c.maxTicks);
    EXPECT_DOUBLE_EQ(spacing.interval, c.interval);
    EXPECT_EQ(spacing.decimals, c.decimals);
}

INSTANTIATE_TEST_SUITE_P(Ranges, TickSpacingTest,
                         ::testing::Values(TickCase{0, 14, 8, 2, 0}, // the whole pH axis
                                           TickCase{-0.05, 1.05, 8, 0.2,
                                                    1},                // the whole fraction axis
                                           TickCase{0, 1, 11, 0.1, 1}, // exactly eleven ticks fit
                                           TickCase{0.4, 0.6, 8, 0.05, 2},    // zoomed in
                                           TickCase{7.19, 7.21, 8, 0.005, 3}, // far in
                                           TickCase{-300, 500, 8, 200, 0},    // far out
                                           TickCase{1, 1, 8, 1, 0},           // empty range
                                           TickCase{2, 1, 8, 1, 0},           // reversed
                                           TickCase{0, INFINITY, 8, 1, 0}));  // not finite

} // namespace
} // namespace corvane
