// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cell potentials into the pH values a fit works on: E = E0 - s pH, so pH = (E0 - E) / s,
// s the electrode's slope (59.16 mV per pH unit, Nernstian at 25 degrees C, by default).
// Where E0 is not given it is estimated so that the first point lies on the model at the
// starting values, and the titration's offset is freed: it carries E0 (E0 = E0_start -
// s offset), fitted per titration like the offset itself. Residuals and their error are
// then s times those in pH: sigma_E = s sigma_pH.

#include "analysis/fit_problem.h"

#include <optional>

namespace corvane::analysis {

// Converts `titration`'s points (potentials in mV) to pH and sets its PotentialScale. Fails
// with FailureKind::Value for a slope that is not a positive finite number, and as the
// chemistry does where the model cannot be computed at the first point.
void readPotentialsAsPh(FitTitration& titration, double slope, std::optional<double> e0);

// Frees the offset of every titration of `problem` whose E0 was estimated, when not free yet.
void freeEstimatedStandardPotentials(FitProblem& problem);

// Returns: E0 of titration `t` of the fit with its standard error, mV (0 error when given).
struct StandardPotential {
    double value = 0;
    double standardError = 0;
};
StandardPotential fittedStandardPotential(const FitProblem& problem, std::size_t t,
                                          const std::vector<double>& offsets, double offsetError);

} // namespace corvane::analysis
