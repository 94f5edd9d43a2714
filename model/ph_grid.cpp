// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ph_grid.h"

#include "model/failure.h"
#include "model/number_text.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace corvane {

namespace {

// The length is the span over the step, rounded up, and a result of zero or less becomes 0. From 5
// to 1 by -1 the span is (1 - 1) - 5 = -5, which gives 5 points; by +1 it is -3, which gives none.
std::size_t unboundedGridLength(double ini, double fin, double step) {
    if (step == 0.0) {
        throw Failure(FailureKind::DivisionByZero, "the pH step is zero but Min and Max differ");
    }
    const double span = (fin + step) - ini;
    if (span == 0.0) {
        return 0;
    }
    const double q = span / step;
    // Tested ahead of the range check, which would refuse NaN too, so that the message names the
    // real cause.
    if (std::isnan(q)) {
        throw Failure(FailureKind::Length, "the number of pH points is not a number");
    }
    const double points = std::ceil(q);
    // 2^63 is exactly representable; every double below it converts to int64 safely.
    constexpr double int64Limit = 9223372036854775808.0;
    // -2^63 fits a 64-bit integer and 2^63 does not, hence the uneven bounds. The cast below is
    // undefined outside them.
    if (!(points >= -int64Limit && points < int64Limit)) {
        throw Failure(FailureKind::Length,
                      "the number of pH points is beyond the 64-bit integer range");
    }
    const auto m = static_cast<std::int64_t>(points);
    return m <= 0 ? 0 : static_cast<std::size_t>(m);
}

} // namespace

double GridPlan::point(std::size_t k) const {
    if (k == 0) {
        return ini;
    }
    // Adding d to ini could round differently from ini + step, so the second point is taken
    // directly.
    if (k == 1) {
        return ini + step;
    }
    // The step as it survives rounding next to ini. Multiplying it by k keeps rounding errors from
    // adding up point by point.
    const double d = (ini + step) - ini;
    return ini + static_cast<double>(k) * d;
}

GridPlan planGrid(double ini, double fin, double step) {
    // Equal finite ends need no step, so even a zero step passes here. Equal infinite ends go on
    // to the length calculation and fail there.
    if (ini == fin && std::isfinite(ini)) {
        return GridPlan{ini, step, 1};
    }
    return GridPlan{ini, step, unboundedGridLength(ini, fin, step)};
}

void checkStepMoves(const GridPlan& plan, double fin) {
    // For example, 1 + 1e-17 == 1. A grid of one point or none has nothing to repeat.
    if (plan.count > 1 && plan.ini + plan.step == plan.ini && plan.ini != fin) {
        throw Failure(FailureKind::DivisionByZero,
                      "the pH step, " + shortestText(plan.step) + ", is too small to move from " +
                          shortestText(plan.ini) +
                          ": in double precision MIN + STEP == MIN, as for a zero step");
    }
}

std::vector<double> phAxisPoints(double step) {
    const double span = phAxisHigh - phAxisLow;
    // Rounding absorbs the error of the division. The step sets only the number of intervals: 4
    // gives 3.5, rounded to 4, so the points lie 3.5 apart.
    const auto steps = static_cast<std::size_t>(std::lround(span / step));
    std::vector<double> pHs;
    pHs.reserve(steps + 1);
    for (std::size_t i = 0; i <= steps; ++i) {
        pHs.push_back(phAxisLow + span * static_cast<double>(i) / static_cast<double>(steps));
    }
    return pHs;
}

std::vector<double> phGrid(double ini, double fin, double step) {
    const GridPlan plan = planGrid(ini, fin, step);
    if (plan.count > maxGridPoints) {
        throw Failure(FailureKind::Length, "a pH range of " + std::to_string(plan.count) +
                                               " points was asked for; at most " +
                                               std::to_string(maxGridPoints) + " are allowed");
    }
    std::vector<double> grid;
    grid.reserve(plan.count);
    for (std::size_t k = 0; k < plan.count; ++k) {
        grid.push_back(plan.point(k));
    }
    return grid;
}

} // namespace corvane
