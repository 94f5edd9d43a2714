// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One point's share of an orthogonal distance fit: the volume correction delta that brings
// the point (V, pH) nearest the model curve h, distances measured in units of the errors,
//
//   delta = argmin  ((pH - h(V + delta)) / sigmaPh)^2 + (delta / sigmaV)^2.
//
// Each delta touches only its own point's terms, so it is solved alone, for the parameters
// at hand: Newton's method on the one-dimensional term (the exact d2pH/dV2 from the
// chemistry), a Gauss-Newton step where the term is not convex, every step halved until the
// term falls. Any minimiser lies within |delta| <= sigmaV |pH - h(V)| / sigmaPh (its term is
// no larger than at delta = 0), and V + delta is never negative: the search stays there.
// Where the curve's bend over the first step adds less than 1e-3 sigmaPh to the pH, that
// step is taken as the minimum without evaluating it again. The search starts at delta = 0
// every time, so the correction is a function of the
// parameters alone, whatever the optimiser tried before.

#include "analysis/fit_problem.h"
#include "model/ph_derivatives.h"

namespace corvane::analysis {

struct VolumeCorrection {
    double delta = 0; // mL, added to the measured volume
    PhSlope curve;    // of the model (without offset) at the last volume evaluated
};

// Returns: delta and the curve at the last volume evaluated (V + delta, or V where the
// first step was taken without evaluating); delta = 0 when sigmaV is 0. Fails as the chemistry
// does where the curve cannot be computed at the measured volume.
VolumeCorrection volumeCorrection(TitrationDerivatives& curve, double offset, double volume,
                                  double measured, const FitOptions& options);

} // namespace corvane::analysis
