// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ph_derivatives.h"

#include "model/davies.h"
#include "model/failure.h"
#include "model/flask.h"
#include "model/number_text.h"
#include "model/ph_root.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace corvane {

namespace {

// The most a predicted pH moves from the last one (pH units).
constexpr double maxPrediction = 0.5;

// Davies: L(I) = -A (sqrt(I) / (1 + sqrt(I)) - 0.3 I), so
// dL/dI = -A (1 / (2 sqrt(I) (1 + sqrt(I))^2) - 0.3).
double daviesSlope(double ionicStrength) {
    const double root = std::sqrt(ionicStrength);
    return -daviesA * (1 / (2 * root * (1 + root) * (1 + root)) - 0.3);
}

void checkVolume(double volume) {
    if (!std::isfinite(volume) || volume < 0) {
        throw Failure(FailureKind::Value, "the titrant volume, " + shortestText(volume) +
                                              " mL, is not a volume of 0 or more");
    }
}

// dF and dI for one quantity's change.
struct Differential {
    double balance = 0;
    double strength = 0;
};

Differential throughConcentrations(const BalancePartials& p, const Concentrations& change) {
    Differential d;
    for (std::size_t i = 0; i < p.acids.size(); ++i) {
        d.balance += p.acids[i].balance * change.acids[i];
        d.strength += p.acids[i].strength * change.acids[i];
    }
    d.balance += change.strongBase - change.strongAcid;
    d.strength += (change.strongBase + change.strongAcid) / 2;
    return d;
}

Concentrations only(std::size_t acids, double Concentrations::*strong, double share) {
    Concentrations change;
    change.acids.assign(acids, 0.0);
    change.*strong = share;
    return change;
}

void checkParameter(const Solution& sample, const SolutionParameter& parameter) {
    const bool namesAcid =
        parameter.kind == ParameterKind::Pka || parameter.kind == ParameterKind::AcidConcentration;
    if (namesAcid && parameter.acid >= sample.acids.size()) {
        throw Failure(FailureKind::Index, "acid " + std::to_string(parameter.acid + 1) +
                                              " was asked for; the sample has " +
                                              std::to_string(sample.acids.size()));
    }
    if (parameter.kind == ParameterKind::Pka &&
        parameter.pka >= sample.acids[parameter.acid].protonCount()) {
        throw Failure(FailureKind::Index,
                      "pKa" + std::to_string(parameter.pka + 1) + " of acid " +
                          std::to_string(parameter.acid + 1) + " was asked for; it has " +
                          std::to_string(sample.acids[parameter.acid].protonCount()));
    }
}

Differential differentialOf(const TitrationSetup& setup, const BalancePartials& p,
                            const FlaskRates& rates, const SolutionParameter& parameter) {
    const std::size_t acids = p.acids.size(); // the flask's: the sample's, then the titrant's
    switch (parameter.kind) {
    case ParameterKind::TitrantVolume:
        return throughConcentrations(p, rates.byVolume);
    case ParameterKind::SampleVolume:
        return throughConcentrations(p, rates.bySampleVolume);
    case ParameterKind::TitrantConcentration:
        if (setup.titrant == Titrant::Solution) {
            throw Failure(FailureKind::Value, "a titrant solution has no one concentration to "
                                              "take the pH's derivative by");
        }
        return throughConcentrations(p, only(acids,
                                             setup.titrant == Titrant::StrongBase
                                                 ? &Concentrations::strongBase
                                                 : &Concentrations::strongAcid,
                                             rates.titrantShare));
    case ParameterKind::StrongBase:
        return throughConcentrations(p,
                                     only(acids, &Concentrations::strongBase, rates.sampleShare));
    case ParameterKind::StrongAcid:
        return throughConcentrations(p,
                                     only(acids, &Concentrations::strongAcid, rates.sampleShare));
    case ParameterKind::AcidConcentration: {
        Concentrations change;
        change.acids.assign(acids, 0.0);
        change.acids[parameter.acid] = rates.sampleShare;
        return throughConcentrations(p, change);
    }
    case ParameterKind::Pka:
        return {p.acids[parameter.acid].balanceByPka[parameter.pka],
                p.acids[parameter.acid].strengthByPka[parameter.pka]};
    case ParameterKind::PKw:
        return {p.balanceByPkw, p.strengthByPkw};
    }
    return {};
}

// The pH's differential for (dF, dI) of a quantity: ideal, -dF / F_pH; under Davies the
// system  F_pH dpH + F_L L' dI = -dF,  -I_pH dpH + (1 - I_L L') dI = dI_theta.
class PhResponse {
public:
    PhResponse(const BalancePartials& p, const Solution& flask, double ionicStrength)
        : p_(p), davies_(flask.activity == ActivityModel::Davies) {
        if (davies_) {
            const double slope = daviesSlope(ionicStrength);
            coupling_ = p.balanceByLogGamma * slope;
            strengthSelf_ = 1 - p.strengthByLogGamma * slope;
            determinant_ = p.balanceByPh * strengthSelf_ + coupling_ * p.strengthByPh;
        }
    }

    double operator()(const Differential& d) const {
        if (!davies_) {
            return -d.balance / p_.balanceByPh;
        }
        return (-d.balance * strengthSelf_ - coupling_ * d.strength) / determinant_;
    }

private:
    const BalancePartials& p_;
    bool davies_;
    double coupling_ = 0;
    double strengthSelf_ = 1;
    double determinant_ = 1;
};

} // namespace

TitrationDerivatives::TitrationDerivatives(const TitrationSetup& setup)
    : setup_((checkTitration(setup), setup)), mixer_(setup), flask_(flaskComponents(setup)),
      balance_(flask_), guess_(setup.sample.pKw / 2) {
    state_.fractions.resize(flask_.acids.size());
}

void TitrationDerivatives::solve(double volume) {
    checkVolume(volume);
    const bool predictable = predictable_;
    predictable_ = false;
    checkMixable(setup_, volume);
    mixer_.mixInto(volume, flask_);
    checkDiluted(setup_, flask_, volume);
    if (flask_.activity == ActivityModel::Ideal) {
        balance_.setConcentrations(flask_);
        // Along a curve the last point's pH, exact slope and curvature predict this one's to
        // third order in the step; a prediction is kept within half a pH unit, as across a
        // jump a parabola overshoots.
        double guess = guess_;
        if (predictable) {
            const double step = volume - volume_;
            const double change = (slope_ + curvature_ * step / 2) * step;
            if (std::isfinite(change)) {
                guess += std::clamp(change, -maxPrediction, maxPrediction);
            }
        }
        state_.pH = solvePh(balance_, guess, firstStep_).pH;
        guess_ = state_.pH;
        firstStep_ = 0.25;
        // Ideal: [H+] is 10^-pH itself, and one power serves every acid's fractions.
        state_.hydrogen = balance_.hydrogen(state_.pH);
        state_.hydroxide = balance_.hydroxideWith(state_.hydrogen);
        for (std::size_t i = 0; i < flask_.acids.size(); ++i) {
            const std::span<const double> alpha =
                balance_.balanceFractions(i, state_.pH, state_.hydrogen);
            state_.fractions[i].assign(alpha.begin(), alpha.end());
        }
        return;
    }
    // Each volume starts from the last one's pH and ionic strength, as the ideal path starts
    // from its pH: a curve or a root finder asks for volumes close together.
    Equilibrium equilibrium =
        daviesSolved_
            ? equilibrateNear(flask_, state_.pH, state_.ionicStrength, AbsentAcids::Allowed)
            : equilibrate(flask_, AbsentAcids::Allowed);
    daviesSolved_ = true;
    state_.pH = equilibrium.pH;
    state_.hydrogen = equilibrium.hydrogen;
    state_.hydroxide = equilibrium.hydroxide;
    state_.ionicStrength = equilibrium.ionicStrength;
    state_.logGammaOne = daviesLogGamma(1, equilibrium.ionicStrength);
    for (std::size_t i = 0; i < flask_.acids.size(); ++i) {
        state_.fractions[i] = std::move(equilibrium.components[i].fractions);
    }
}

PhSlope TitrationDerivatives::slopeAt(double volume) {
    solve(volume);
    const bool davies = flask_.activity == ActivityModel::Davies;
    balancePartials(flask_, state_, davies, partials_);
    const BalancePartials& p = partials_;
    mixer_.byVolume(volume, flask_, byVolume_);
    const Differential byVolume = throughConcentrations(p, byVolume_);

    PhSlope result;
    result.volume = volume;
    result.pH = state_.pH;
    result.ionicStrength = state_.ionicStrength;
    result.slope = PhResponse(p, flask_, state_.ionicStrength)(byVolume);
    predictable_ = true;
    slope_ = result.slope;
    volume_ = volume;

    // The curvature with L held: p' = -F_V / F_pH at fixed activity coefficients.
    const double slope = -byVolume.balance / p.balanceByPh;
    double mixed = 0; // d2F/dpH dV = sum_i (dq_i/dpH) dC_i/dV
    for (std::size_t i = 0; i < p.acids.size(); ++i) {
        mixed -= std::numbers::ln10 * p.acids[i].protonVariance * byVolume_.acids[i];
    }
    const double second = -2 * byVolume.balance / (setup_.sampleVolume + volume);
    result.curvature =
        -(second + 2 * mixed * slope + p.balanceByPhPh * slope * slope) / p.balanceByPh;
    curvature_ = std::isfinite(result.curvature) ? result.curvature : 0.0;
    return result;
}

PhGradient TitrationDerivatives::gradientAt(double volume,
                                            std::span<const SolutionParameter> parameters) {
    for (const SolutionParameter& parameter : parameters) {
        checkParameter(setup_.sample, parameter);
    }
    solve(volume);
    const BalancePartials p = balancePartials(flask_, state_);
    const FlaskRates rates = mixer_.rates(volume, flask_);
    const PhResponse response(p, flask_, state_.ionicStrength);
    PhGradient result;
    result.pH = state_.pH;
    result.derivatives.reserve(parameters.size());
    for (const SolutionParameter& parameter : parameters) {
        result.derivatives.push_back(response(differentialOf(setup_, p, rates, parameter)));
    }
    return result;
}

PhSlope phSlope(const TitrationSetup& setup, double volume) {
    return TitrationDerivatives(setup).slopeAt(volume);
}

PhGradient phGradient(const TitrationSetup& setup, double volume,
                      std::span<const SolutionParameter> parameters) {
    return TitrationDerivatives(setup).gradientAt(volume, parameters);
}

} // namespace corvane
