// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/titration_fit.h"

#include "analysis/fit_model.h"
#include "analysis/fit_parameter_names.h"
#include "analysis/fitted_equivalences.h"
#include "analysis/volume_correction.h"
#include "model/failure.h"
#include "model/number_text.h"
#include "model/ph_derivatives.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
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

std::span<const double> spanOf(const VectorXd& x) {
    return {x.data(), static_cast<std::size_t>(x.size())};
}

// A point's error in pH with its slope: the scale of its reduced residual.
double pointSigma(const FitOptions& options, double slope) {
    const double fromVolume = slope * options.sigmaVolume;
    return std::sqrt(options.sigmaPh * options.sigmaPh + fromVolume * fromVolume);
}

// The reduced residuals rho_i of the orthogonal distance objective (titration_fit.h) and
// their Jacobian, for Eigen's optimiser.
class DistanceResiduals {
public:
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = VectorXd;
    using ValueType = VectorXd;
    using JacobianType = MatrixXd;

    explicit DistanceResiduals(const FitModel& model) : model_(model) {}

    int inputs() const { return static_cast<int>(model_.parameterCount()); }
    int values() const { return static_cast<int>(model_.points().size()); }
    long evaluations() const { return evaluations_; }

    int operator()(const VectorXd& x, VectorXd& residuals) const {
        const ModelEvaluation* evaluation = evaluationAt(x);
        if (evaluation == nullptr) {
            residuals.setConstant(values(), failedResidual);
            return 0;
        }
        residuals = reduced(*evaluation);
        return 0;
    }

    int df(const VectorXd& x, MatrixXd& jacobian) const {
        const ModelEvaluation* evaluation = evaluationAt(x);
        if (evaluation == nullptr) {
            return -1; // not reached: the optimiser differentiates at accepted points only
        }
        jacobian = reducedJacobian(*evaluation);
        return 0;
    }

    VectorXd reduced(const ModelEvaluation& evaluation) const {
        const std::vector<UsedPoint>& points = model_.points();
        VectorXd residuals(values());
        for (Index i = 0; i < values(); ++i) {
            const auto row = static_cast<std::size_t>(i);
            const double slope = evaluation.slope[row];
            residuals(i) =
                (points[row].measured - evaluation.pH[row] + slope * evaluation.correction[row]) /
                pointSigma(model_.problem().options, slope);
        }
        return residuals;
    }

    MatrixXd reducedJacobian(const ModelEvaluation& evaluation) const {
        const Index p = inputs();
        MatrixXd jacobian(values(), p);
        for (Index i = 0; i < values(); ++i) {
            const auto row = static_cast<std::size_t>(i);
            const double sigma = pointSigma(model_.problem().options, evaluation.slope[row]);
            for (Index j = 0; j < p; ++j) {
                jacobian(i, j) = -evaluation.jacobian[row * static_cast<std::size_t>(p) +
                                                      static_cast<std::size_t>(j)] /
                                 sigma;
            }
        }
        return jacobian;
    }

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

private:
    const FitModel& model_;
    mutable VectorXd cachedAt_;
    mutable std::optional<ModelEvaluation> cached_;
    mutable long evaluations_ = 0;
};

// True when no parameter moved by more than `fraction` of its standard error, these taken
// from the Jacobian at x; false too where the normal matrix cannot be inverted yet.
bool movedBelowErrors(const MatrixXd& jacobian, const VectorXd& residuals, const VectorXd& move,
                      double fraction) {
    const Index n = jacobian.rows();
    const Index p = jacobian.cols();
    if (n <= p) {
        return false;
    }
    const Eigen::LDLT<MatrixXd> normal(jacobian.transpose() * jacobian);
    if (normal.info() != Eigen::Success || !normal.isPositive()) {
        return false;
    }
    const MatrixXd inverse = normal.solve(MatrixXd::Identity(p, p));
    const double scale = residuals.squaredNorm() / static_cast<double>(n - p);
    for (Index j = 0; j < p; ++j) {
        const double error = std::sqrt(inverse(j, j) * scale);
        if (!(std::isfinite(error) && std::fabs(move(j)) <= fraction * error)) {
            return false;
        }
    }
    return true;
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
                                 const VectorXd& values,
                                 const std::vector<TitrationSetup>& setups) {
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
        const double bound = pHUnits ? undeterminedPkaError
                                     : concentrationScale(setups[parameter.titration], values(j));
        if (!(error <= bound)) {
            failFit(parameterName(problem, parameter) +
                    " cannot be determined from the data: with the errors stated (sigma pH " +
                    shortestText(problem.options.sigmaPh) + ", sigma V " +
                    shortestText(problem.options.sigmaVolume) +
                    " mL) its standard error would be " + significantText(error, 3) +
                    (pHUnits
                         ? std::string()
                         : " mol/L against a scale of " + significantText(bound, 3) + " mol/L") +
                    "; fix it at a known value or measure where it acts");
        }
    }
    return result;
}

} // namespace

double concentrationScale(const TitrationSetup& setup, double value) {
    double total = std::fabs(setup.sample.strongBase) + std::fabs(setup.sample.strongAcid);
    for (const AcidComponent& acid : setup.sample.acids) {
        total += std::fabs(acid.concentration) * static_cast<double>(acid.protonCount());
    }
    const double scale = total > 0 ? total : std::fabs(setup.titrantConcentration);
    return std::max(std::fabs(value), scale);
}

FitResult fitTitrations(const FitProblem& problem) {
    const FitModel model(problem);
    const FitOptions& options = model.problem().options;
    const std::size_t p = model.parameterCount();
    const std::vector<double> start = model.start();
    VectorXd x = Eigen::Map<const VectorXd>(start.data(), static_cast<Index>(p));

    try {
        model.evaluate(spanOf(x));
    } catch (const Failure& failure) {
        failFit("the model cannot be computed at the starting values: " + failure.message());
    }

    FitResult result;
    DistanceResiduals residuals(model);
    Eigen::LevenbergMarquardt<DistanceResiduals> optimiser(residuals);
    optimiser.parameters.maxfev = options.maxEvaluations;
    optimiser.parameters.xtol = options.parameterTolerance;
    optimiser.parameters.ftol = options.chiSquareTolerance;
    auto status = optimiser.minimizeInit(x);
    bool settled = false;
    while (status == Eigen::LevenbergMarquardtSpace::NotStarted ||
           status == Eigen::LevenbergMarquardtSpace::Running) {
        const VectorXd before = x;
        status = optimiser.minimizeOneStep(x);
        if (status != Eigen::LevenbergMarquardtSpace::Running || x == before) {
            continue;
        }
        const ModelEvaluation* at = residuals.evaluationAt(x);
        if (at != nullptr &&
            movedBelowErrors(residuals.reducedJacobian(*at), residuals.reduced(*at), x - before,
                             options.stepPerError)) {
            settled = true;
            break;
        }
    }
    result.summary.iterations = static_cast<long>(optimiser.iter);
    result.summary.evaluations = residuals.evaluations();
    result.summary.stopReason = settled ? "no parameter moved by more than " +
                                              shortestText(options.stepPerError) +
                                              " of its standard error"
                                        : stopReason(status);
    if (!settled && status == Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation) {
        failFit("the fit did not converge within " + std::to_string(options.maxEvaluations) +
                " evaluations of the model; try starting values nearer the data");
    }
    if (!settled && (status == Eigen::LevenbergMarquardtSpace::ImproperInputParameters ||
                     status == Eigen::LevenbergMarquardtSpace::UserAsked)) {
        failFit("the optimiser refused the problem: " + result.summary.stopReason);
    }

    // Statistics at the minimum.
    ModelEvaluation evaluation;
    try {
        evaluation = model.evaluate(spanOf(x));
    } catch (const Failure& failure) {
        failFit("the model cannot be computed at the fitted values: " + failure.message());
    }
    const std::vector<UsedPoint>& used = model.points();
    const MatrixXd jacobian = -residuals.reducedJacobian(evaluation);
    const VectorXd weighted = residuals.reduced(evaluation);
    double squares = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        const double residual = used[i].measured - evaluation.pH[i];
        squares += residual * residual;
    }
    result.setups = model.setupsAt(spanOf(x));
    result.offsets = model.offsetsAt(spanOf(x));
    const Covariances covariances = identifiedCovariance(model, jacobian, x, result.setups);
    result.points = used.size();
    result.dof = used.size() - p;
    const auto dof = static_cast<double>(result.dof);
    result.chiSquare = weighted.squaredNorm();
    result.reducedChiSquare = result.chiSquare / dof;
    result.residualSd = std::sqrt(squares / dof);
    const boost::math::students_t student(dof);
    result.tQuantile = boost::math::quantile(boost::math::complement(student, 0.025));
    const boost::math::chi_squared chiSquared(dof);
    const double poorFit =
        boost::math::quantile(boost::math::complement(chiSquared, poorFitProbability)) / dof;
    if (result.reducedChiSquare > poorFit) {
        result.warning = "chi2/dof is " + significantText(result.reducedChiSquare, 3) +
                         ", far above 1 (above " + significantText(poorFit, 3) +
                         ", which chance exceeds " + shortestText(100 * poorFitProbability) +
                         " % of the time): the model or the stated errors (sigma pH " +
                         shortestText(options.sigmaPh) + ", sigma V " +
                         shortestText(options.sigmaVolume) +
                         " mL) do not describe these data; the standard errors are scaled by it";
    }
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

    std::vector<double> flatCovariance(covariance.data(), covariance.data() + p * p);
    std::size_t row = 0;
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
            fitted.excluded = !titration.excluded.empty() && titration.excluded[i];
            if (fitted.excluded) {
                // Left out of the fit: shown against the curve at the volume as measured.
                const PhSlope slope = curve.slopeAt(point.volume);
                fitted.model = slope.pH + result.offsets[t];
                fitted.sigma = pointSigma(options, slope.slope);
            } else {
                fitted.volumeCorrection = evaluation.correction[row];
                fitted.model = evaluation.pH[row];
                fitted.sigma = pointSigma(options, evaluation.slope[row]);
                ++row;
            }
            fitted.residual = point.pH - fitted.model;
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
