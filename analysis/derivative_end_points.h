// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// End points from the measured points alone, by the derivatives of the curve, with the
// points' own spacing (burettes are read at uneven steps, closer near the jump). The
// readings may be pH values or potentials: only the shape of the curve counts.
//
// Points of equal volume are first merged into one at their mean reading. The first
// derivative is the slope of each interval, placed at its middle volume. Every jump of the
// curve is a maximum of |slope| that stands out (the rule, stated in the calculator's help):
//   - it is at least jumpProminence times the lowest |slope| between it and any steeper
//     interval on either side (or the end of the data): a bump on a jump's flank or in
//     noise does not;
//   - it rises above that lowest slope by at least jumpNoiseMultiple times the noise of a
//     slope: sqrt(2) sigma / width, sigma the readings' noise estimated from the median
//     deviation of each point from the line through its neighbours;
//   - and it is at least jumpFraction of the steepest |slope| of the curve.
// The steepest interval is always a jump.
// Two estimates of each end point, independent of each other:
//   - first derivative: the vertex of the parabola through ln|slope| of the peak interval
//     and its two neighbours (a Gaussian through three slopes; the peak itself at either end
//     of the data);
//   - second derivative: where the second derivative at the points, from the three-point
//     differences with their own spacing, changes sign beside the peak, by linear
//     interpolation; none when it does not.

#include "analysis/measured_data.h"

#include <optional>
#include <span>
#include <vector>

namespace corvane::analysis {

inline constexpr double jumpProminence = 2.0;
inline constexpr double jumpNoiseMultiple = 5.0;
inline constexpr double jumpFraction = 0.05;

struct DerivativeEndPoint {
    double firstDerivative = 0;             // mL
    double peakSlope = 0;                   // reading per mL at the steepest interval of this jump
    std::optional<double> secondDerivative; // mL
};

// Returns: every jump, in volume order. Fails with FailureKind::Data for fewer than four
// distinct volumes and when the readings do not change at all.
std::vector<DerivativeEndPoint> derivativeEndPoints(std::span<const MeasuredPoint> points);

} // namespace corvane::analysis
