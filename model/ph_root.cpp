#include "ph_root.h"

#include "failure.h"
#include "number_text.h"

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

// The sign of the balance with its size scaled into (-1, 1): the interpolation steps of
// TOMS 748 converge in a few steps on this sigmoid where the raw difference, exponential in
// the pH, would need many bisections first.
// Both sides are halved first: near the top of the double range their sum would overflow,
// and the quotient would come out as a zero, claiming a root where there is none.
double scaledBalance(ChargeBalance& balance, double pH) {
    const BalanceSides sides = balance.sides(pH);
    const double positive = sides.positive / 2;
    const double negative = sides.negative / 2;
    const double scaled = (positive - negative) / (positive + negative);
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

PhRoot solvePh(ChargeBalance& balance, double guess, double halfWidth) {
    double low = std::max(guess - halfWidth, lowestPh);
    double high = std::min(guess + halfWidth, highestPh);
    double atLow = scaledBalance(balance, low);
    double atHigh = scaledBalance(balance, high);
    // The balance falls as the pH rises: walk each end outwards, doubling the step, until
    // the sign changes between them. Both walks end at the limits within 64 doublings.
    for (double step = halfWidth; atLow < 0; step *= 2) {
        if (low == lowestPh) {
            throw noRoot();
        }
        high = low;
        atHigh = atLow;
        low = std::max(low - step, lowestPh);
        atLow = scaledBalance(balance, low);
    }
    for (double step = halfWidth; atHigh > 0; step *= 2) {
        if (high == highestPh) {
            throw noRoot();
        }
        low = high;
        atLow = atHigh;
        high = std::min(high + step, highestPh);
        atHigh = scaledBalance(balance, high);
    }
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
