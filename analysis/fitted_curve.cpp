// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fitted_curve.h"

#include "model/failure.h"

namespace corvane::analysis {

FittedCurve fittedCurve(const FitResult& result, std::size_t titration, double lastVolume,
                        std::size_t count) {
    if (titration >= result.setups.size() || titration >= result.offsets.size()) {
        throw Failure(FailureKind::Value,
                      "the fit holds no titration " + std::to_string(titration + 1));
    }
    const TitrationSetup& setup = result.setups[titration];
    const double offset = result.offsets[titration];
    FittedCurve curve;
    curve.points = titrationCurve(setup, volumeGrid(lastVolume, count));
    curve.equivalences = equivalencePoints(setup, curve.points);
    // The electrode's offset moves every pH the fitted model draws, markers included.
    for (TitrationPoint& point : curve.points) {
        point.pH += offset;
    }
    for (auto* points : {&curve.equivalences.equivalence, &curve.equivalences.halfEquivalence}) {
        for (EquivalencePoint& point : *points) {
            point.pH += offset;
        }
    }
    return curve;
}

} // namespace corvane::analysis
