// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model a fit adjusts, as a function of its free parameters theta: every used point's
// volume correction (volume_correction.h), and at the corrected volume the model pH (plus
// its titration's offset), the slope dpH/dV and the exact derivatives of the model pH with
// respect to every free parameter, all from the solution chemistry's implicit
// differentiation of the charge balance (ph_derivatives.h).
//
// The sample's strong base and strong acid may be fitted through zero: a negative strong
// base is that much strong acid, and the other way round (under ideal activities the charge
// balance holds only their difference), so a sample that holds none gives an estimate near
// zero with an honest interval instead of a wall at zero.

#include "analysis/fit_problem.h"

#include <span>
#include <vector>

namespace corvane::analysis {

struct UsedPoint {
    std::size_t titration = 0;
    std::size_t index = 0; // in the titration's points
    double volume = 0;
    double measured = 0;
};

struct ModelEvaluation {
    std::vector<double> correction; // mL added to each used point's volume
    std::vector<double> pH;         // model pH with offset at the corrected volume
    std::vector<double> slope;      // dpH/dV there
    std::vector<double> jacobian;   // d pH / d theta_j at row i: jacobian[i * parameters + j]
};

class FitModel {
public:
    // Checks the problem (checkFitProblem).
    explicit FitModel(FitProblem problem);

    const FitProblem& problem() const { return problem_; }
    const std::vector<UsedPoint>& points() const { return points_; }
    std::size_t parameterCount() const { return problem_.free.size(); }

    // The free parameters' starting values, in the order of FitProblem::free.
    std::vector<double> start() const;
    // Every titration's setup and offset with the free parameters set to `theta`.
    std::vector<TitrationSetup> setupsAt(std::span<const double> theta) const;
    std::vector<double> offsetsAt(std::span<const double> theta) const;

    // Fails as the chemistry does where the model cannot be computed at `theta` (a negative
    // concentration, a pH no double can express).
    ModelEvaluation evaluate(std::span<const double> theta) const;

private:
    FitProblem problem_;
    std::vector<UsedPoint> points_;
};

} // namespace corvane::analysis
