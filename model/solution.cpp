// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/solution.h"

#include "model/charge_balance.h"
#include "model/davies.h"
#include "model/failure.h"
#include "model/fractions_at_ph.h"
#include "model/number_text.h"
#include "model/ph_root.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace corvane {

int AcidComponent::speciesCharge(std::size_t protons) const {
    return charge - static_cast<int>(protonCount()) + static_cast<int>(protons);
}

namespace {

std::string acidName(std::size_t index) {
    return "acid " + std::to_string(index + 1);
}

// The checks run before every solve, along a titration at every volume: a failure's text,
// naming the input, is only written when there is a failure.
template <typename Name> void checkFinite(double value, const Name& name) {
    if (!std::isfinite(value)) {
        throw Failure(FailureKind::Value,
                      name() + " must be a finite number, not " + shortestText(value));
    }
}

template <typename Name> void checkHoldable(double concentration, const Name& name) {
    if (concentration > maxConcentration) {
        throw Failure(FailureKind::Value, name() + ", " + shortestText(concentration) +
                                              " mol/L, is above " + shortestText(maxConcentration) +
                                              " mol/L, more than any solution holds");
    }
}

void checkAcid(const AcidComponent& acid, std::size_t index, AbsentAcids absent) {
    const auto name = [index] { return acidName(index); };
    for (std::size_t j = 0; j < acid.pks.size(); ++j) {
        checkFinite(acid.pks[j], [&] { return "pKa" + std::to_string(j + 1) + " of " + name(); });
    }
    if (acid.charge < -maxCharge || acid.charge > maxCharge) {
        throw Failure(FailureKind::Value, "the charge of " + name() + ", " +
                                              std::to_string(acid.charge) + ", is outside -" +
                                              std::to_string(maxCharge) + " ... +" +
                                              std::to_string(maxCharge));
    }
    const auto concentrationName = [&] { return "the concentration of " + name(); };
    checkFinite(acid.concentration, concentrationName);
    const bool allowed = absent == AbsentAcids::Allowed;
    if (allowed ? !(acid.concentration >= 0) : !(acid.concentration > 0)) {
        throw Failure(FailureKind::Value, concentrationName() + ", " +
                                              shortestText(acid.concentration) + " mol/L, is " +
                                              (allowed ? "negative" : "not positive"));
    }
    checkHoldable(acid.concentration, concentrationName);
    const auto spectatorsName = [&] { return "the counter-ions of " + name(); };
    checkFinite(acid.spectators, spectatorsName);
    const double mostSpectators = static_cast<double>(maxPkas) + maxCharge;
    if (acid.spectators < -maxCharge || acid.spectators > mostSpectators) {
        throw Failure(FailureKind::Value, spectatorsName() + ", " + shortestText(acid.spectators) +
                                              " per molecule, are outside -" +
                                              std::to_string(maxCharge) + " ... +" +
                                              shortestText(mostSpectators));
    }
    // The cumulative constants' exponents, summed as SpeciesFractions sums them; only one
    // beyond 10^300 can leave the double range, so only those are raised to a power.
    const std::size_t n = acid.pks.size();
    double sum = 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
        sum = sum + acid.pks[n - k];
        if (sum > 300) {
            try {
                cumulativeConstant(sum, k);
            } catch (const Failure& failure) {
                throw Failure(failure.kind(), name() + ": " + failure.message());
            }
        }
    }
}

void checkStrong(double concentration, const char* name) {
    const auto concentrationName = [name] { return "the " + std::string(name) + " concentration"; };
    checkFinite(concentration, concentrationName);
    if (concentration < 0) {
        throw Failure(FailureKind::Value, concentrationName() + ", " + shortestText(concentration) +
                                              " mol/L, is negative");
    }
    checkHoldable(concentration, concentrationName);
}

// With nothing known of the root, the search starts at water's neutral point and, until the
// root is bracketed, steps no further than 3, 6, 12 ... pH units at a time.
constexpr double firstStepFromNeutral = 3;
// Each Davies pass moves the pH by the change of log gamma1, a few tenths at most.
constexpr double firstStepBetweenPasses = 0.25;

Equilibrium equilibriumAt(ChargeBalance& balance, const PhRoot& root) {
    Equilibrium result;
    result.pH = root.pH;
    result.bracketLow = root.low;
    result.bracketHigh = root.high;
    result.hydrogen = balance.hydrogen(root.pH);
    result.hydroxide = balance.hydroxide(root.pH);
    result.components = balance.speciation(root.pH);
    result.ionicStrength =
        balance.ionicStrength(result.hydrogen, result.hydroxide, result.components);
    return result;
}

// Each pass solves the balance with the activity coefficients of an ionic strength and
// recomputes the ionic strength from the concentrations it gives. The coefficients depend
// weakly on I, so the passes settle quickly; after the first two, each next strength is
// the secant's root of I(pass) - I rather than the last pass's I, which takes far fewer
// passes to the same tolerance.
constexpr int maxDaviesPasses = 100;
constexpr double daviesTolerance = 1e-13;

void setDaviesStrength(ChargeBalance& balance, double ionicStrength) {
    try {
        balance.setLogGammaOne(daviesLogGamma(1, ionicStrength));
    } catch (const Failure& failure) {
        // Davies' equation turns upwards beyond I of about 0.5 mol/L; far beyond it the
        // coefficients grow without bound.
        throw Failure(failure.kind(), "at an ionic strength of " + shortestText(ionicStrength) +
                                          " mol/L, far outside the range of Davies' equation, " +
                                          failure.message());
    }
}

// The next strength to try: the secant through the last two passes where it is a strength,
// else the last pass's own result.
double nextStrength(double tried, double gave, double triedBefore, double gaveBefore) {
    const double residual = gave - tried;
    const double residualBefore = gaveBefore - triedBefore;
    const double next = tried - residual * (tried - triedBefore) / (residual - residualBefore);
    return std::isfinite(next) && next >= 0 ? next : gave;
}

Equilibrium equilibrateDavies(const Solution& solution, const Equilibrium& ideal) {
    double strength = ideal.ionicStrength;
    double guess = ideal.pH;
    double triedBefore = std::numeric_limits<double>::quiet_NaN();
    double gaveBefore = std::numeric_limits<double>::quiet_NaN();
    ChargeBalance balance(solution, 0.0);
    for (int pass = 0; pass < maxDaviesPasses; ++pass) {
        setDaviesStrength(balance, strength);
        const PhRoot root = solvePh(balance, guess, firstStepBetweenPasses);
        const double gave = balance.ionicStrength(root.pH);
        if (!std::isfinite(gave)) {
            break;
        }
        if (std::fabs(gave - strength) <= daviesTolerance * gave) {
            Equilibrium result = equilibriumAt(balance, root);
            checkDaviesLimit(result.ionicStrength);
            if (auto warning = daviesRangeWarning(result.ionicStrength)) {
                result.warnings.push_back(std::move(*warning));
            }
            return result;
        }
        const double next =
            pass == 0 ? gave : nextStrength(strength, gave, triedBefore, gaveBefore);
        triedBefore = strength;
        gaveBefore = gave;
        strength = next;
        guess = root.pH;
    }
    throw Failure(FailureKind::Range,
                  "the ionic strength did not settle within " + std::to_string(maxDaviesPasses) +
                      " passes of Davies' equation (last " + shortestText(strength) + " mol/L)");
}

} // namespace

StrongIons strongIons(const Solution& solution) {
    StrongIons ions{solution.strongBase, solution.strongAcid};
    for (const AcidComponent& acid : solution.acids) {
        const double counterIons = acid.concentration * acid.spectators;
        if (counterIons > 0) {
            ions.cations += counterIons;
        } else if (counterIons < 0) {
            ions.anions -= counterIons;
        }
    }
    return ions;
}

void checkSolution(const Solution& solution, AbsentAcids absent) {
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        checkAcid(solution.acids[i], i, absent);
    }
    checkStrong(solution.strongBase, "strong base");
    checkStrong(solution.strongAcid, "strong acid");
    // A salt's counter-ions are strong base or acid too: no solution holds more of them.
    const StrongIons ions = strongIons(solution);
    checkHoldable(ions.cations, [] { return std::string("the strong base concentration"); });
    checkHoldable(ions.anions, [] { return std::string("the strong acid concentration"); });
    checkFinite(solution.pKw, [] { return std::string("pKw"); });
    if (!(solution.pKw > 0)) {
        throw Failure(FailureKind::Value, "pKw, " + shortestText(solution.pKw) +
                                              ", is not positive: water's ion product is below 1");
    }
}

Equilibrium equilibrate(const Solution& solution, AbsentAcids absent) {
    checkSolution(solution, absent);
    ChargeBalance balance(solution);
    // Not const: an ideal solution returns it, and a copy would allocate every species anew.
    Equilibrium ideal =
        equilibriumAt(balance, solvePh(balance, solution.pKw / 2, firstStepFromNeutral));
    // Concentrations near the top of the double range balance, but half the sum of c z^2
    // over every ion may not be a double any more.
    if (!std::isfinite(ideal.ionicStrength)) {
        throw Failure(FailureKind::Range, "the ionic strength at pH " + shortestText(ideal.pH) +
                                              " is beyond the range of a double");
    }
    if (solution.activity == ActivityModel::Ideal) {
        return ideal;
    }
    return equilibrateDavies(solution, ideal);
}

Equilibrium equilibrateNear(const Solution& solution, double pH, double ionicStrength,
                            AbsentAcids absent) {
    if (solution.activity == ActivityModel::Ideal || !std::isfinite(pH) ||
        !std::isfinite(ionicStrength) || ionicStrength < 0) {
        return equilibrate(solution, absent);
    }
    checkSolution(solution, absent);
    Equilibrium start;
    start.pH = pH;
    start.ionicStrength = ionicStrength;
    return equilibrateDavies(solution, start);
}

double chargeBalance(const Solution& solution, double pH) {
    checkSolution(solution);
    return ChargeBalance(solution).sides(pH).difference();
}

} // namespace corvane
