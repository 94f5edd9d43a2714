// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ph_root.h"

#include "model/failure.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace corvane {

namespace {

// Beyond these, 10^-pH or 10^(pH - pKw) leave the double range and the balance is no longer
// a number; no concentration a double can hold puts the root outside.
constexpr double lowestPh = -300;
constexpr double highestPh = 300;
// Newton's steps converge in a handful of evaluations and a halving of the bracket takes it
// from 600 pH units to a few ulps in about 60: a balance that needs more is not one a double
// can resolve.
constexpr int maxEvaluations = 400;

constexpr double epsilon = std::numeric_limits<double>::epsilon();

// The balance as g = log(positive / negative) and its slope by the pH: g has the balance's
// sign and runs nearly straight between the pKa values, where the raw difference is
// exponential in the pH. Where the quotient rounds to 1 the sign is taken from the
// difference, scaled into (-1, 1).
struct Scaled {
    double value = 0;
    double slope = 0;
    double curvature = 0;
};

Scaled scaled(const BalanceSlopes& s, double pH) {
    const double positive = s.sides.positive;
    const double negative = s.sides.negative;
    const double positiveRate = s.positiveByPh / positive;
    const double negativeRate = s.negativeByPh / negative;
    Scaled scaled{std::log(positive / negative), positiveRate - negativeRate,
                  (s.positiveByPhPh / positive - positiveRate * positiveRate) -
                      (s.negativeByPhPh / negative - negativeRate * negativeRate)};
    if (scaled.value == 0) {
        scaled.value = s.sides.difference() / (positive + negative);
    }
    if (std::isnan(scaled.value)) {
        throw Failure(FailureKind::Range,
                      "the charge balance is not a number at pH " + shortestText(pH));
    }
    return scaled;
}

Scaled scaledBalance(ChargeBalance& balance, double pH, bool adoptReferences) {
    return scaled(adoptReferences ? balance.slopesAtReferences(pH) : balance.slopes(pH), pH);
}

// The sign alone, for a step within the tolerance: its slope is not wanted when it closes
// the bracket, as it nearly always does.
Scaled scaledSign(ChargeBalance& balance, double pH) {
    BalanceSlopes s;
    s.sides = balance.sides(pH);
    return scaled(s, pH);
}

Failure noRoot() {
    return Failure(FailureKind::Range, "no pH between " + shortestText(lowestPh) + " and " +
                                           shortestText(highestPh) + " balances the charges");
}

double tolerance(double pH) {
    return 4 * epsilon * std::max(1.0, std::fabs(pH));
}

} // namespace

bool narrowEnough(double low, double high) {
    const double scale = std::max({1.0, std::fabs(low), std::fabs(high)});
    return high - low <= 4 * epsilon * scale;
}

PhRoot solvePh(ChargeBalance& balance, double guess, double firstStep) {
    // The balance falls as the pH rises: a positive g puts the root above, a negative one
    // below. low and high are the nearest pH values seen on either side.
    double low = lowestPh;
    double high = highestPh;
    bool lowSeen = false;
    bool highSeen = false;
    double reach = firstStep; // the longest step while nothing is bracketed
    double lastStep = std::numeric_limits<double>::infinity();
    double estimate = std::numeric_limits<double>::quiet_NaN(); // the last Newton point
    double x = std::clamp(std::isnan(guess) ? 0.0 : guess, lowestPh, highestPh);
    // The first evaluation takes the split best conditioned at the guess.
    bool adopt = true;
    bool signOnly = false;
    for (int evaluation = 0; evaluation < maxEvaluations; ++evaluation) {
        Scaled g = signOnly ? scaledSign(balance, x) : scaledBalance(balance, x, adopt);
        if (g.value == 0) {
            return {x, x, x};
        }
        (g.value > 0 ? low : high) = x;
        (g.value > 0 ? lowSeen : highSeen) = true;
        const bool bracketed = lowSeen && highSeen;
        if (bracketed && narrowEnough(low, high)) {
            const bool inside = estimate >= low && estimate <= high;
            return {inside ? estimate : low + (high - low) / 2, low, high};
        }
        if (signOnly) {
            g = scaledBalance(balance, x, false); // the bracket is still open: step on from here
        }
        const double direction = g.value > 0 ? 1.0 : -1.0;
        // Halley's step, from the exact second derivative of the same evaluation: it
        // converges in fewer evaluations than Newton's. Where the curvature would stretch
        // the step past twice Newton's or shrink it below two thirds, Newton's is taken.
        const double newton = -g.value / g.slope;
        const double bend = g.value * g.curvature / (2 * g.slope * g.slope);
        double next = x + (bend < 0.5 && bend > -0.5 ? newton / (1 - bend) : newton);
        if (!(std::isfinite(next) && (next - x) * direction >= 0)) {
            next = x + direction * reach; // a slope that does not point at the root
        }
        // Within the tolerance of x the next evaluation would say nothing new: step just
        // past the root Newton's method points at, so its sign change is seen.
        estimate = next;
        const double close = tolerance(x) / 4;
        if (std::fabs(next - x) < 2 * close) {
            next += direction * close;
        }
        // The sign is all the bracket keeps of an evaluation, and the split does not change
        // it: each Newton step takes the split best conditioned where it lands, while the
        // last steps within the tolerance keep theirs.
        adopt = std::fabs(next - x) >= 2 * close;
        signOnly = !adopt;
        if (!bracketed) {
            // Walking towards the root: no further than the reach, which doubles.
            if ((x == lowestPh && direction < 0) || (x == highestPh && direction > 0)) {
                throw noRoot();
            }
            next = std::clamp(x + std::clamp(next - x, -reach, reach), lowestPh, highestPh);
            reach *= 2;
        } else if (!(next > low && next < high) || std::fabs(next - x) > lastStep / 2) {
            // Leaving the bracket, or not converging as Newton's method does: halve it.
            next = low + (high - low) / 2;
            estimate = std::numeric_limits<double>::quiet_NaN();
        }
        lastStep = std::fabs(next - x);
        x = next;
    }
    throw Failure(FailureKind::Range, "the pH was not found within " +
                                          std::to_string(maxEvaluations) +
                                          " evaluations of the charge balance");
}

} // namespace corvane
