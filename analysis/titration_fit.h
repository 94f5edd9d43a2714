// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fitting the solution chemistry to measured titrations: weighted least squares on the pH
// residuals by Levenberg-Marquardt (Eigen's MINPACK port), with the exact Jacobian of the
// model (fit_model.h).
//
// Each point weighs 1/sigma^2 with sigma^2 = sigmaPh^2 + (dpH/dV)^2 sigmaVolume^2 and the
// slope from the model. The weights are held fixed while the optimiser runs and updated from
// its result, until they settle (at most maxReweightings passes; one when sigmaVolume is 0).
//
// The statistics are the textbook ones of nonlinear least squares at the minimum, with J the
// weighted Jacobian, r the weighted residuals and dof = points - parameters:
//   covariance = (J^T J)^-1 chi2/dof,  chi2 = r^T r,
//   standard error = sqrt(diagonal), 95 % interval = value -+ t(0.975, dof) standard error
// (Student's t from Boost.Math), correlation = covariance_jk / (se_j se_k), and the residual
// standard deviation sqrt(sum (pH - model)^2 / dof) in pH units.
//
// A fit never hands back what the data cannot support; it fails with FailureKind::Fit:
//   - more parameters than points allow (checkFitProblem);
//   - a starting point where the model cannot be computed, with the chemistry's reason;
//   - no convergence within the evaluations allowed;
//   - a parameter the data cannot determine: the data do not depend on it, or, with the
//     errors stated by sigma, its standard error exceeds undeterminedPkaError (pKa values and
//     offsets) or the value itself (concentrations); or a pair confounded: the scaled normal
//     matrix is near-singular (condition beyond maxCondition) along two parameters at once.

#include "analysis/fit_problem.h"
#include "model/titration.h"

#include <string>
#include <vector>

namespace corvane::analysis {

inline constexpr int maxReweightings = 25;
inline constexpr double undeterminedPkaError = 1.0; // pH units
inline constexpr double maxCondition = 1e8;         // of the column-scaled Jacobian

struct FittedParameter {
    FreeParameter parameter;
    std::string name; // fit_parameter_names.h
    double start = 0;
    double value = 0;
    double standardError = 0;
    double lower95 = 0;
    double upper95 = 0;
};

struct FittedPoint {
    std::size_t titration = 0;
    std::size_t index = 0; // in the titration's points
    double volume = 0;
    double measured = 0;
    double model = 0;    // with the offset
    double residual = 0; // measured - model
    double sigma = 0;    // of the weighting
    bool excluded = false;
};

struct FittedEquivalence {
    std::size_t titration = 0;
    double volume = 0; // mL
    double standardError = 0;
    double pH = 0; // of the fitted model, with the offset
    // Protons taken from (base titrant) or given to (acid titrant) the sample's acids in
    // total, counted from the start of the titration's stoichiometry.
    int protons = 0;
};

struct FitResult {
    std::vector<FittedParameter> parameters;
    std::vector<std::vector<double>> correlation;
    double chiSquare = 0;
    double reducedChiSquare = 0; // chi2 / dof
    double residualSd = 0;       // pH units
    double tQuantile = 0;        // t(0.975, dof)
    std::size_t points = 0;      // used
    std::size_t dof = 0;
    long iterations = 0;  // of the optimiser, over every pass
    long evaluations = 0; // of the model
    int reweightings = 0; // passes with updated weights
    std::string stopReason;
    std::vector<FittedPoint> table; // every point, the excluded ones with their residual too
    std::vector<FittedEquivalence> equivalences;
    std::vector<TitrationSetup> setups; // with the fitted values
    std::vector<double> offsets;
};

FitResult fitTitrations(const FitProblem& problem);

} // namespace corvane::analysis
