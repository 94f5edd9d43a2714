// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// End points from the measured points alone, by the derivatives of the curve, with the
// points' own spacing (burettes are read at uneven steps, closer near the jump).
//
// Points of equal volume are first merged into one at their mean pH. The first derivative
// is the slope of each interval, placed at its middle volume; the second derivative is the
// change of that slope between neighbouring middles, placed half-way between them. With
// evenly spaced points the parabola's vertex and the linear zero crossing are the same
// volume; they differ where the spacing does.

#include "analysis/measured_data.h"

#include <span>

namespace corvane::analysis {

struct DerivativeEndPoints {
    // The vertex of the parabola through the largest |dpH/dV| and its two neighbours (the
    // largest itself when it lies at either end of the curve).
    double firstDerivative = 0;
    double peakSlope = 0; // dpH/dV at the largest interval slope, pH per mL
    // Where the second derivative changes sign across that peak, by linear interpolation.
    double secondDerivative = 0;
};

// Fails with FailureKind::Data for fewer than four distinct volumes (the second derivative
// needs two slopes on either side of its sign change), and when the curve does not change
// at all or its second derivative has no sign change beside the steepest interval.
DerivativeEndPoints derivativeEndPoints(std::span<const MeasuredPoint> points);

} // namespace corvane::analysis
