// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/titration_fit.h"

#include "model/failure.h"
#include "analysis/fit_model.h"
#include "analysis/fit_parameter_names.h"
#include "analysis/fit_report.h"
#include "analysis/fitted_equivalences.h"
#include "model/number_text.h"
#include "model/ph_derivatives.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <optional>
#include <unsupported/Eigen/NonLinearOptimization>

namespace corvane::analysis {

namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

// A trial step where the model cannot be computed (a concentration below zero) counts as
// immeasurably bad: the optimiser rejects it and shortens its step.
constexpr double failedResidual = 1e20;

// Weights settled to a millionth move the estimates by a millionth of their errors or less.
constexpr double weightTolerance = 1e-6;

std::span<const double> spanOf(const VectorXd& x) {
    return {x.data(), static_cast<std::size_t>(x.size())};
}

// The weighted residuals (measured - model) / sigma and their Jacobian, for Eigen's
// optimiser, with the weights held fixed.
class WeightedResiduals {
public:
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = VectorXd;
    using ValueType = VectorXd;
    using JacobianType = MatrixXd;

    WeightedResiduals(const FitModel& model, VectorXd sigma)
        : model_(model), sigma_(std::move(sigma)) {}

    int inputs() const { return static_cast<int>(model_.parameterCount()); }
    int values() const { return static_cast<int>(model_.points().size()); }
    long evaluations() const { return evaluations_; }

    int operator()(const VectorXd& x, VectorXd& residuals) const {
        const ModelEvaluation* evaluation = evaluationAt(x);
        if (evaluation == nullptr) {
            residuals.setConstant(values(), failedResidual);
            return 0;
        }
        const std::vector<UsedPoint>& points = model_.points();
        residuals.resize(values());
        for (Index i = 0; i < values(); ++i) {
            const auto row = static_cast<std::size_t>(i);
            residuals(i) = (points[row].measured - evaluation->pH[row]) / sigma_(i);
        }
        return 0;
    }

    int df(const VectorXd& x, MatrixXd& jacobian) const {
        const ModelEvaluation* evaluation = evaluationAt(x);
        if (evaluation == nullptr) {
            return -1; // not reached: the optimiser differentiates at accepted points only
        }
        const Index p = inputs();
        jacobian.resize(values(), p);
        for (Index i = 0; i < values(); ++i) {
            for (Index j = 0; j < p; ++j) {
                jacobian(i, j) =
                    -evaluation->jacobian[static_cast<std::size_t>(i * p + j)] / sigma_(i);
            }
        }
        return 0;
    }

private:
    // The evaluation at x, computed once for the residuals and the Jacobian that follows.
    const ModelEvaluation* evaluationAt(const VectorXd& x) const {
        if (cachedAt_.size() == x.size() && cachedAt_ == x) {
            return cached_ ? &*cached_ : nullptr;
        }
        cachedAt_ = x;
        ++evaluations_;
        try {
            cached_ = model_.evaluate(spanOf(x));
        } catch (const Failure&) {
            cached_.reset();
        }
        return cached_ ? &*cached_ : nullptr;
    }

    const FitModel& model_;
    VectorXd sigma_;
    mutable VectorXd cachedAt_;
    mutable std::optional<ModelEvaluation> cached_;
    mutable long evaluations_ = 0;
};

VectorXd sigmasFor(const FitProblem& problem, const ModelEvaluation& evaluation) {
    VectorXd sigma(static_cast<Index>(evaluation.slope.size()));
    for (std::size_t i = 0; i < evaluation.slope.size(); ++i) {
        const double fromVolume = evaluation.slope[i] * problem.sigmaVolume;
        sigma(static_cast<Index>(i)) =
            std::sqrt(problem.sigmaPh * problem.sigmaPh + fromVolume * fromVolume);
    }
    return sigma;
}

std::string stopReason(Eigen::LevenbergMarquardtSpace::Status status) {
    using namespace Eigen::LevenbergMarquardtSpace;
    switch (status) {
    case RelativeReductionTooSmall:
        return "the relative reduction of chi2 fell below its tolerance";
    case RelativeErrorTooSmall:
        return "the relative change of the parameters fell below its tolerance";
    case RelativeErrorAndReductionTooSmall:
        return "the relative changes of chi2 and of the parameters fell below their tolerances";
    case CosinusTooSmall:
        return "the residuals are orthogonal to every parameter's direction (a minimum)";
    case FtolTooSmall:
        return "chi2 cannot be reduced further at the machine's precision";
    case XtolTooSmall:
        return "the parameters cannot be refined further at the machine's precision";
    case GtolTooSmall:
        return "the gradient vanished at the machine's precision";
    default:
        return "the optimiser stopped (status " + std::to_string(static_cast<int>(status)) + ")";
    }
}

[[noreturn]] void failFit(const std::string& why) {
    throw Failure(FailureKind::Fit, why);
}

struct Covariances {
    MatrixXd unscaled; // (J^T J)^-1 of the weighted Jacobian: errors as sigma states them
};

// Checks that the data determine every parameter and gives (J^T J)^-1, from the SVD of the
// Jacobian with its columns scaled to unit length (pKa values and concentrations differ in
// scale by orders of magnitude; their directions are what may coincide).
Covariances identifiedCovariance(const FitModel& model, const MatrixXd& jacobian,
                                 const VectorXd& values) {
    const FitProblem& problem = model.problem();
    const Index p = jacobian.cols();
    const VectorXd norms = jacobian.colwise().norm();
    for (Index j = 0; j < p; ++j) {
        if (!(norms(j) > 0) || !std::isfinite(norms(j))) {
            failFit("the data do not depend on " +
                    parameterName(problem, problem.free[static_cast<std::size_t>(j)]) +
                    ": it cannot be determined from them; fix it at a known value");
        }
    }
    const MatrixXd scaled = jacobian * norms.cwiseInverse().asDiagonal();
    const Eigen::JacobiSVD<MatrixXd> svd(scaled, Eigen::ComputeThinV);
    const VectorXd singular = svd.singularValues();
    if (singular(p - 1) * maxCondition < singular(0)) {
        const VectorXd direction = svd.matrixV().col(p - 1).cwiseAbs();
        std::vector<Index> order(static_cast<std::size_t>(p));
        for (Index j = 0; j < p; ++j) {
            order[static_cast<std::size_t>(j)] = j;
        }
        std::sort(order.begin(), order.end(),
                  [&](Index a, Index b) { return direction(a) > direction(b); });
        const std::string first = parameterName(problem, problem.free[order[0]]);
        if (p == 1 || direction(order[0]) > 0.9) {
            failFit(first + " cannot be determined from the data (the normal matrix is "
                            "near-singular along it); fix it at a known value");
        }
        failFit(first + " and " + parameterName(problem, problem.free[order[1]]) +
                " are confounded: the data determine only a combination of them; fix one");
    }
    const MatrixXd v = svd.matrixV();
    const VectorXd inverseSquares = singular.array().square().inverse();
    Covariances result;
    result.unscaled = norms.cwiseInverse().asDiagonal() *
                      (v * inverseSquares.asDiagonal() * v.transpose()) *
                      norms.cwiseInverse().asDiagonal();
    for (Index j = 0; j < p; ++j) {
        const FreeParameter& parameter = problem.free[static_cast<std::size_t>(j)];
        const double error = std::sqrt(result.unscaled(j, j));
        const bool pHUnits =
            parameter.quantity == FitQuantity::Pka || parameter.quantity == FitQuantity::PhOffset;
        const double bound = pHUnits ? undeterminedPkaError : std::fabs(values(j));
        if (!(error <= bound)) {
            failFit(parameterName(problem, parameter) +
                    " cannot be determined from the data: with the errors stated (sigma pH " +
                    shortestText(problem.sigmaPh) + ", sigma V " +
                    shortestText(problem.sigmaVolume) + " mL) its standard error would be " +
                    significantText(error, 3) +
                    "; fix it at a known value or measure where it acts");
        }
    }
    return result;
}

} // namespace

FitResult fitTitrations(const FitProblem& problem) {
    const FitModel model(problem);
    const std::size_t p = model.parameterCount();
    const std::vector<double> start = model.start();
    VectorXd x = Eigen::Map<const VectorXd>(start.data(), static_cast<Index>(p));

    ModelEvaluation evaluation;
    try {
        evaluation = model.evaluate(spanOf(x));
    } catch (const Failure& failure) {
        failFit("the model cannot be computed at the starting values: " + failure.message());
    }

    FitResult result;
    VectorXd sigma = sigmasFor(problem, evaluation);
    long budget = problem.maxEvaluations;
    for (int pass = 0; pass < maxReweightings; ++pass) {
        WeightedResiduals residuals(model, sigma);
        Eigen::LevenbergMarquardt<WeightedResiduals> optimiser(residuals);
        optimiser.parameters.maxfev = budget;
        optimiser.parameters.xtol = 1e-12;
        optimiser.parameters.ftol = 1e-12;
        const auto status = optimiser.minimize(x);
        result.iterations += optimiser.iter;
        result.evaluations += residuals.evaluations();
        budget -= residuals.evaluations();
        result.reweightings = pass + 1;
        result.stopReason = stopReason(status);
        if (status == Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation) {
            failFit("the fit did not converge within " + std::to_string(problem.maxEvaluations) +
                    " evaluations of the model; try starting values nearer the data");
        }
        if (status == Eigen::LevenbergMarquardtSpace::ImproperInputParameters ||
            status == Eigen::LevenbergMarquardtSpace::UserAsked) {
            failFit("the optimiser refused the problem: " + result.stopReason);
        }
        evaluation = model.evaluate(spanOf(x));
        const VectorXd updated = sigmasFor(problem, evaluation);
        const double change = ((updated - sigma).array() / sigma.array()).abs().maxCoeff();
        sigma = updated;
        if (problem.sigmaVolume == 0 || change < weightTolerance) {
            break;
        }
        if (budget <= 0 || pass + 1 == maxReweightings) {
            failFit("the weights of the points did not settle within " +
                    std::to_string(problem.maxEvaluations) + " evaluations of the model");
        }
    }

    // Statistics at the minimum, with the weights of the last evaluation.
    const std::vector<UsedPoint>& used = model.points();
    const auto n = static_cast<Index>(used.size());
    MatrixXd jacobian(n, static_cast<Index>(p));
    VectorXd weighted(n);
    double squares = 0;
    for (Index i = 0; i < n; ++i) {
        const auto row = static_cast<std::size_t>(i);
        const double residual = used[row].measured - evaluation.pH[row];
        squares += residual * residual;
        weighted(i) = residual / sigma(i);
        for (Index j = 0; j < static_cast<Index>(p); ++j) {
            jacobian(i, j) = evaluation.jacobian[row * p + static_cast<std::size_t>(j)] / sigma(i);
        }
    }
    const Covariances covariances = identifiedCovariance(model, jacobian, x);
    result.points = used.size();
    result.dof = used.size() - p;
    const auto dof = static_cast<double>(result.dof);
    result.chiSquare = weighted.squaredNorm();
    result.reducedChiSquare = result.chiSquare / dof;
    result.residualSd = std::sqrt(squares / dof);
    const boost::math::students_t student(dof);
    result.tQuantile = boost::math::quantile(boost::math::complement(student, 0.025));
    const MatrixXd covariance = covariances.unscaled * result.reducedChiSquare;

    for (std::size_t j = 0; j < p; ++j) {
        const auto jj = static_cast<Index>(j);
        FittedParameter fitted;
        fitted.parameter = problem.free[j];
        fitted.name = parameterName(model.problem(), problem.free[j]);
        fitted.start = start[j];
        fitted.value = x(jj);
        fitted.standardError = std::sqrt(covariance(jj, jj));
        fitted.lower95 = fitted.value - result.tQuantile * fitted.standardError;
        fitted.upper95 = fitted.value + result.tQuantile * fitted.standardError;
        result.parameters.push_back(fitted);
    }
    result.correlation.assign(p, std::vector<double>(p, 0.0));
    for (std::size_t j = 0; j < p; ++j) {
        for (std::size_t k = 0; k < p; ++k) {
            const auto jj = static_cast<Index>(j);
            const auto kk = static_cast<Index>(k);
            result.correlation[j][k] =
                j == k ? 1.0
                       : covariances.unscaled(jj, kk) /
                             std::sqrt(covariances.unscaled(jj, jj) * covariances.unscaled(kk, kk));
        }
    }

    result.setups = model.setupsAt(spanOf(x));
    result.offsets = model.offsetsAt(spanOf(x));
    std::vector<double> flatCovariance(covariance.data(), covariance.data() + p * p);
    for (std::size_t t = 0; t < problem.titrations.size(); ++t) {
        const FitTitration& titration = problem.titrations[t];
        TitrationDerivatives curve(result.setups[t]);
        for (std::size_t i = 0; i < titration.points.size(); ++i) {
            const MeasuredPoint& point = titration.points[i];
            FittedPoint fitted;
            fitted.titration = t;
            fitted.index = i;
            fitted.volume = point.volume;
            fitted.measured = point.pH;
            const PhSlope slope = curve.slopeAt(point.volume);
            fitted.model = slope.pH + result.offsets[t];
            fitted.residual = point.pH - fitted.model;
            const double fromVolume = slope.slope * problem.sigmaVolume;
            fitted.sigma = std::sqrt(problem.sigmaPh * problem.sigmaPh + fromVolume * fromVolume);
            fitted.excluded = !titration.excluded.empty() && titration.excluded[i];
            result.table.push_back(fitted);
        }
        const double last = titration.points.empty() ? 0.0 : titration.points.back().volume;
        const std::vector<FittedEquivalence> points = fittedEquivalences(
            model.problem(), t, result.setups[t], result.offsets[t], last, flatCovariance);
        result.equivalences.insert(result.equivalences.end(), points.begin(), points.end());
    }
    return result;
}

} // namespace corvane::analysis
