// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/potential_readings.h"

#include "model/failure.h"
#include "model/number_text.h"
#include "model/ph_derivatives.h"

#include <algorithm>
#include <cmath>

namespace corvane::analysis {

void readPotentialsAsPh(FitTitration& titration, double slope, std::optional<double> e0) {
    if (!(std::isfinite(slope) && slope > 0)) {
        throw Failure(FailureKind::Value, "the electrode slope, " + shortestText(slope) +
                                              " mV, is not a positive number");
    }
    if (e0 && !std::isfinite(*e0)) {
        throw Failure(FailureKind::Value, "E0 is not a finite number of mV");
    }
    PotentialScale scale;
    scale.slope = slope;
    scale.standardPotentialGiven = e0.has_value();
    if (e0) {
        scale.standardPotential = *e0;
    } else if (!titration.points.empty()) {
        const MeasuredPoint& first = titration.points.front();
        const double modelPh = phSlope(titration.setup, first.volume).pH + titration.phOffset;
        scale.standardPotential = first.pH + slope * modelPh;
    }
    for (MeasuredPoint& point : titration.points) {
        point.pH = (scale.standardPotential - point.pH) / slope;
    }
    titration.potential = scale;
}

void freeEstimatedStandardPotentials(FitProblem& problem) {
    for (std::size_t t = 0; t < problem.titrations.size(); ++t) {
        const auto& potential = problem.titrations[t].potential;
        if (!potential || potential->standardPotentialGiven) {
            continue;
        }
        const FreeParameter offset{FitQuantity::PhOffset, 0, 0, t};
        if (std::find(problem.free.begin(), problem.free.end(), offset) == problem.free.end()) {
            problem.free.push_back(offset);
        }
    }
}

StandardPotential fittedStandardPotential(const FitProblem& problem, std::size_t t,
                                          const std::vector<double>& offsets, double offsetError) {
    const FitTitration& titration = problem.titrations[t];
    const PotentialScale& scale = titration.potential.value();
    // The readings were converted with E0 and the start offset; a fitted offset moves E0.
    const double moved = offsets[t] - titration.phOffset;
    return {scale.standardPotential - scale.slope * moved, scale.slope * offsetError};
}

} // namespace corvane::analysis
