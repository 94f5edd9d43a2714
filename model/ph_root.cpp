// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ph_root.h"

#include "model/failure.h"
#include "model/number_text.h"

#include <algorithm>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane {

namespace {

// Beyond these, 10^-pH or 10^(pH - pKw) leave the double range and the balance is no longer
// a number; no concentration a double can hold puts the root outside.
constexpr double lowestPh = -300;
constexpr double highestPh = 300;
// toms748 shrinks the bracket at least by half every few evaluations, so from 600 pH units
// to a few ulps takes well under this many.
constexpr std::uintmax_t maxEvaluations = 400;

// The balance as log(positive / negative): it has the balance's sign, and it runs nearly
// straight between the pKa values, where the raw difference is exponential in the pH, so
// the interpolation steps of TOMS 748 converge in a few evaluations. Where the quotient
// rounds to 1 the sign is taken from the difference, scaled into (-1, 1).
double scaledBalance(ChargeBalance& balance, double pH) {
    const BalanceSides sides = balance.sides(pH);
    double scaled = std::log(sides.positive / sides.negative);
    if (scaled == 0) {
        scaled = sides.difference() / (sides.positive + sides.negative);
    }
    if (std::isnan(scaled)) {
        throw Failure(FailureKind::Range,
                      "the charge balance is not a number at pH " + shortestText(pH));
    }
    return scaled;
}

Failure noRoot() {
    return Failure(FailureKind::Range, "no pH between " + shortestText(lowestPh) + " and " +
                                           shortestText(highestPh) + " balances the charges");
}

} // namespace

bool narrowEnough(double low, double high) {
    const double scale = std::max({1.0, std::fabs(low), std::fabs(high)});
    return high - low <= 4 * std::numeric_limits<double>::epsilon() * scale;
}

PhRoot solvePh(ChargeBalance& balance, double guess, double firstStep) {
    // The balance falls as the pH rises: walk from the guess towards the root, doubling the
    // step, until the sign changes. The walk reaches a limit within 64 doublings at most.
    double from = std::clamp(guess, lowestPh, highestPh);
    double atFrom = scaledBalance(balance, from);
    double to = from;
    double atTo = atFrom;
    const double direction = atFrom > 0 ? 1.0 : -1.0;
    for (double step = firstStep; atFrom != 0 && atTo != 0 && (atTo > 0) == (atFrom > 0);
         step *= 2) {
        if (to == lowestPh || to == highestPh) {
            throw noRoot();
        }
        from = to;
        atFrom = atTo;
        to = std::clamp(from + direction * step, lowestPh, highestPh);
        atTo = scaledBalance(balance, to);
    }
    double low = std::min(from, to);
    double high = std::max(from, to);
    double atLow = from < to ? atFrom : atTo;
    double atHigh = from < to ? atTo : atFrom;
    if (atLow == 0) {
        return {low, low, low};
    }
    if (atHigh == 0) {
        return {high, high, high};
    }
    std::uintmax_t evaluations = maxEvaluations;
    const auto [a, b] = boost::math::tools::toms748_solve(
        [&balance](double pH) { return scaledBalance(balance, pH); }, low, high, atLow, atHigh,
        narrowEnough, evaluations);
    if (a != b && !narrowEnough(a, b)) {
        throw Failure(FailureKind::Range, "the pH was not found within " +
                                              std::to_string(maxEvaluations) +
                                              " evaluations of the charge balance");
    }
    return {a + (b - a) / 2, a, b};
}

} // namespace corvane
