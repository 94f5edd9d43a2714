// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fit_problem.h"

#include "analysis/fit_parameter_names.h"
#include "model/failure.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>

namespace corvane::analysis {

namespace {

[[noreturn]] void refuse(const std::string& why) {
    throw Failure(FailureKind::Value, why);
}

std::string titrationName(std::size_t index) {
    return "titration " + std::to_string(index + 1);
}

void checkSameAcids(const Solution& first, const Solution& other, std::size_t index) {
    bool same = first.acids.size() == other.acids.size();
    for (std::size_t i = 0; same && i < first.acids.size(); ++i) {
        same = first.acids[i].protonCount() == other.acids[i].protonCount() &&
               first.acids[i].charge == other.acids[i].charge;
    }
    if (!same) {
        refuse(titrationName(index) + " holds other acids than titration 1; a fit of several "
                                      "titrations shares the acids and their pKa values");
    }
}

void checkFree(const FitProblem& problem, const FreeParameter& parameter) {
    const Solution& sample = problem.titrations.front().setup.sample;
    const bool ofAcid = parameter.quantity == FitQuantity::Pka ||
                        parameter.quantity == FitQuantity::AcidConcentration;
    if (ofAcid && parameter.acid >= sample.acids.size()) {
        refuse("a free parameter names acid " + std::to_string(parameter.acid + 1) +
               "; the sample holds " + std::to_string(sample.acids.size()));
    }
    if (parameter.quantity == FitQuantity::Pka &&
        parameter.pka >= sample.acids[parameter.acid].protonCount()) {
        refuse("a free parameter names pKa" + std::to_string(parameter.pka + 1) + " of acid " +
               std::to_string(parameter.acid + 1) + ", which has " +
               std::to_string(sample.acids[parameter.acid].protonCount()));
    }
    if (parameter.quantity != FitQuantity::Pka &&
        parameter.titration >= problem.titrations.size()) {
        refuse("a free parameter names titration " + std::to_string(parameter.titration + 1) +
               "; the fit has " + std::to_string(problem.titrations.size()));
    }
}

void checkSigma(double sigma, const char* name) {
    if (!std::isfinite(sigma) || sigma < 0) {
        refuse(std::string(name) + ", " + shortestText(sigma) + ", is not a number of 0 or more");
    }
}

} // namespace

void checkFitProblem(const FitProblem& problem) {
    if (problem.titrations.empty()) {
        refuse("a fit needs at least one measured titration");
    }
    if (problem.titrations.size() > maxFitTitrations) {
        throw Failure(FailureKind::Length, "a fit of " + std::to_string(problem.titrations.size()) +
                                               " titrations was asked for; at most " +
                                               std::to_string(maxFitTitrations) + " are fitted");
    }
    for (std::size_t t = 0; t < problem.titrations.size(); ++t) {
        const FitTitration& titration = problem.titrations[t];
        // The chemistry checks the setups where it computes them: a start it refuses is a
        // failure of the fit, named as such.
        checkSameAcids(problem.titrations.front().setup.sample, titration.setup.sample, t);
        if (titration.points.size() > maxFitPoints) {
            throw Failure(FailureKind::Length,
                          titrationName(t) + " holds " + std::to_string(titration.points.size()) +
                              " points; at most " + std::to_string(maxFitPoints) + " are fitted");
        }
        if (!titration.excluded.empty() && titration.excluded.size() != titration.points.size()) {
            refuse(titrationName(t) + ": the list of excluded points does not match its points");
        }
        if (!std::isfinite(titration.phOffset)) {
            refuse(titrationName(t) + ": the pH offset is not a finite number");
        }
        for (const MeasuredPoint& point : titration.points) {
            if (!std::isfinite(point.volume) || point.volume < 0 || !std::isfinite(point.pH)) {
                refuse(titrationName(t) + ": a point is not a volume of 0 or more and a pH");
            }
        }
    }
    const FitOptions& options = problem.options;
    checkSigma(options.sigmaPh, "sigma pH");
    checkSigma(options.sigmaVolume, "sigma V");
    // A pH read without error would make every point's volume correction a root search on
    // the curve, unbounded where it is flat.
    if (options.sigmaPh == 0) {
        refuse("sigma pH is 0: every pH reading has an error; give it (0.01 for two decimals)");
    }
    if (options.maxEvaluations < 1) {
        refuse("the fit needs at least one evaluation of the model");
    }
    const bool tolerancesUsable = options.stepPerError >= 0 && options.parameterTolerance >= 0 &&
                                  options.chiSquareTolerance >= 0 &&
                                  options.correctionTolerance >= 0 &&
                                  options.maxCorrectionSteps >= 1;
    if (!tolerancesUsable) {
        refuse("the fit's tolerances must be 0 or more and its correction steps at least 1");
    }
    if (problem.free.empty()) {
        refuse("no free parameters: name at least one to fit");
    }
    for (std::size_t j = 0; j < problem.free.size(); ++j) {
        checkFree(problem, problem.free[j]);
        if (std::find(problem.free.begin(), problem.free.begin() + static_cast<long>(j),
                      problem.free[j]) != problem.free.begin() + static_cast<long>(j)) {
            refuse("the free parameter " + parameterName(problem, problem.free[j]) +
                   " is named twice");
        }
    }
    const std::size_t points = usedPoints(problem);
    if (points <= problem.free.size()) {
        throw Failure(FailureKind::Fit,
                      std::to_string(problem.free.size()) + " free parameter(s) need at least " +
                          std::to_string(problem.free.size() + 1) + " points; the fit has " +
                          std::to_string(points) + " (after exclusions)");
    }
}

std::size_t usedPoints(const FitProblem& problem) {
    std::size_t count = 0;
    for (const FitTitration& titration : problem.titrations) {
        for (std::size_t i = 0; i < titration.points.size(); ++i) {
            count += titration.excluded.empty() || !titration.excluded[i] ? 1 : 0;
        }
    }
    return count;
}

} // namespace corvane::analysis
