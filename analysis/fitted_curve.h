// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The curve of a fitted model as a chart draws it over the measured points: pH against
// volume with the titration's fitted offset, and its equivalence points, so that the markers
// belong to the curve that is drawn and not to the unfitted one.

#include "analysis/titration_fit.h"
#include "model/titration.h"

#include <cstddef>
#include <vector>

namespace corvane::analysis {

struct FittedCurve {
    std::vector<TitrationPoint> points; // pH with the offset
    Equivalences equivalences;          // of the fitted setup, pH with the offset
};

// Returns the fitted model of titration `titration` at `count` volumes from 0 to `lastVolume`
// (mL) and its equivalence points over that range. Fails with Value for a titration the
// result does not hold, and as titrationCurve and equivalencePoints do.
FittedCurve fittedCurve(const FitResult& result, std::size_t titration, double lastVolume,
                        std::size_t count = 401);

} // namespace corvane::analysis
