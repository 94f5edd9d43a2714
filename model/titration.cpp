// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/titration.h"

#include "model/charge_balance.h"
#include "model/failure.h"
#include "model/flask.h"
#include "model/number_text.h"
#include "model/ph_derivatives.h"
#include "model/ph_grid.h"
#include "model/stoichiometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace corvane {

namespace {

void checkPositive(double value, const std::string& name, const std::string& unit) {
    if (!std::isfinite(value) || !(value > 0)) {
        throw Failure(FailureKind::Value, name + ", " + shortestText(value) + " " + unit +
                                              ", is not a positive number");
    }
}

void checkVolume(double volume, const std::string& name) {
    if (!std::isfinite(volume) || volume < 0) {
        throw Failure(FailureKind::Value,
                      name + ", " + shortestText(volume) + " mL, is not a volume of 0 or more");
    }
}

// Each volume is a full solve and the curve is held in memory, so volume grids share the
// pH grid's bound; beyond it a tiny step would exhaust the memory before any pH is computed.
std::size_t gridLength(double count) {
    if (!(count <= static_cast<double>(maxGridPoints))) {
        throw Failure(FailureKind::Length, "a volume grid of " + shortestText(count) +
                                               " points was asked for; at most " +
                                               std::to_string(maxGridPoints) + " are allowed");
    }
    return static_cast<std::size_t>(count);
}

std::string volumeName(std::size_t index) {
    return "titrant volume " + std::to_string(index + 1);
}

void checkVolumes(std::span<const double> volumes) {
    if (volumes.empty()) {
        throw Failure(FailureKind::EmptyGrid, "no titrant volumes to compute the pH at");
    }
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        // Named only on a failure: a curve checks every one of its volumes.
        if (!std::isfinite(volumes[i]) || volumes[i] < 0) {
            checkVolume(volumes[i], volumeName(i));
        }
        if (i > 0 && !(volumes[i] > volumes[i - 1])) {
            throw Failure(FailureKind::Value, volumeName(i) + ", " + shortestText(volumes[i]) +
                                                  " mL, does not exceed the one before it");
        }
    }
}

// The titrant's balance less h - w at `pH`: what a litre of it adds to the flask's.
double titrantBalance(const TitrationSetup& setup, double pH) {
    switch (setup.titrant) {
    case Titrant::StrongBase:
        return setup.titrantConcentration;
    case Titrant::StrongAcid:
        return -setup.titrantConcentration;
    case Titrant::Solution:
        break;
    }
    Solution titrant = setup.titrantSolution;
    titrant.pKw = setup.sample.pKw;
    ChargeBalance balance(titrant);
    return balance.sides(pH).difference() - (balance.hydrogen(pH) - balance.hydroxide(pH));
}

} // namespace

void checkTitration(const TitrationSetup& setup) {
    checkSolution(setup.sample);
    checkPositive(setup.sampleVolume, "the sample volume", "mL");
    if (setup.titrant != Titrant::Solution) {
        checkPositive(setup.titrantConcentration, "the titrant concentration", "mol/L");
        if (setup.titrantConcentration > maxConcentration) {
            throw Failure(FailureKind::Value,
                          "the titrant concentration, " + shortestText(setup.titrantConcentration) +
                              " mol/L, is above " + shortestText(maxConcentration) +
                              " mol/L, more than any solution holds");
        }
        return;
    }
    const Solution& titrant = setup.titrantSolution;
    try {
        checkSolution(titrant);
    } catch (const Failure& failure) {
        throw Failure(failure.kind(), "the titrant: " + failure.message());
    }
    if (titrant.acids.empty() && titrant.strongBase == 0 && titrant.strongAcid == 0) {
        throw Failure(FailureKind::Value, "the titrant holds nothing to titrate with");
    }
    if (titrant.acids.empty()) {
        return; // strong base or acid, which titrates whatever a strong titrant does
    }
    const StoichiometricVolumes volumes = stoichiometricVolumes(setup);
    if (std::none_of(volumes.equivalence.begin(), volumes.equivalence.end(),
                     [](const StoichiometricVolume& v) { return v.volume > 0; })) {
        throw Failure(FailureKind::Value,
                      "the titrant cannot titrate this sample: it takes up no proton the sample "
                      "gives and gives none the sample takes, so no volume of it reaches an "
                      "equivalence point (a weak acid added to an acid, a weak base to a base)");
    }
}

Solution mixtureAt(const TitrationSetup& setup, double volume) {
    checkTitration(setup);
    checkVolume(volume, "the titrant volume");
    checkMixable(setup, volume);
    Solution flask = flaskAt(setup, volume);
    checkDiluted(setup, flask, volume);
    return flask;
}

std::vector<double> volumeGrid(double finalVolume, std::size_t points) {
    checkPositive(finalVolume, "the final volume", "mL");
    if (points == 0) {
        throw Failure(FailureKind::EmptyGrid, "a volume grid of no points");
    }
    if (points == 1) {
        throw Failure(FailureKind::Value, "a volume grid needs at least two points, not 1");
    }
    std::vector<double> volumes;
    volumes.reserve(gridLength(static_cast<double>(points)));
    const double intervals = static_cast<double>(points - 1);
    for (std::size_t i = 0; i + 1 < points; ++i) {
        volumes.push_back(finalVolume * (static_cast<double>(i) / intervals));
    }
    volumes.push_back(finalVolume);
    return volumes;
}

std::vector<double> volumeSteps(double finalVolume, double step) {
    checkPositive(finalVolume, "the final volume", "mL");
    checkPositive(step, "the volume step", "mL");
    // A billionth of a step of slack, so 0.1 mL steps to 0.3 mL end at 0.3 although 0.3 / 0.1
    // is a little less than 3 in binary, and 3 x 0.1 a little more than 0.3.
    constexpr double slack = 1e-9;
    const std::size_t steps = gridLength(std::floor(finalVolume / step + slack));
    std::vector<double> volumes;
    volumes.reserve(gridLength(static_cast<double>(steps) + 1));
    for (std::size_t i = 0; i <= steps; ++i) {
        volumes.push_back(static_cast<double>(i) * step);
    }
    if (std::fabs(volumes.back() - finalVolume) <= slack * step) {
        volumes.back() = finalVolume;
    }
    if (volumes.size() == 1) {
        throw Failure(FailureKind::Value,
                      "a volume grid needs at least two points: a step of " + shortestText(step) +
                          " mL goes beyond the final volume, " + shortestText(finalVolume) + " mL");
    }
    return volumes;
}

std::vector<TitrationPoint> titrationCurve(const TitrationSetup& setup,
                                           std::span<const double> volumes) {
    checkTitration(setup);
    checkVolumes(volumes);
    std::vector<TitrationPoint> curve;
    curve.reserve(volumes.size());
    TitrationDerivatives derivatives(setup);
    for (double volume : volumes) {
        const PhSlope point = derivatives.slopeAt(volume);
        // A sample of a few subnormal millilitres makes dF/dV = (C_T + h - w) / (V0 + V)
        // overflow: no number a curve can carry.
        if (!std::isfinite(point.slope)) {
            throw Failure(FailureKind::Range, "the slope of the curve at " + shortestText(volume) +
                                                  " mL is beyond the range of a double");
        }
        curve.push_back({volume, point.pH, point.slope, point.ionicStrength});
    }
    return curve;
}

double titrantVolumeAt(const TitrationSetup& setup, double pH) {
    checkTitration(setup);
    if (setup.sample.acids.size() != 1 || setup.sample.activity != ActivityModel::Ideal) {
        throw Failure(FailureKind::Value,
                      "the volume at a given pH has a closed form only for one acid and ideal "
                      "activities");
    }
    if (!std::isfinite(pH)) {
        throw Failure(FailureKind::Value,
                      "the pH must be a finite number, not " + shortestText(pH));
    }
    // The flask's balance times (V0 + V) is linear in V:
    //   (V0 + V)(h - w) + V0 f + V t = 0,
    // where f = C_B - C_S + C sum z alpha is the sample's own balance less h - w, and t the
    // titrant's (+C_T for a strong base, -C_T for a strong acid), so
    //   V = -V0 (h - w + f) / (t + h - w) = -V0 balance(sample) / (t + h - w).
    ChargeBalance balance(setup.sample);
    const double sample = balance.sides(pH).difference();
    const double water = balance.hydrogen(pH) - balance.hydroxide(pH);
    const double volume = -setup.sampleVolume * sample / (titrantBalance(setup, pH) + water);
    if (!(volume >= 0) || !std::isfinite(volume)) {
        throw Failure(FailureKind::Range, "the titration never reaches pH " + shortestText(pH));
    }
    return volume;
}

Equivalences equivalencePoints(const TitrationSetup& setup, std::span<const TitrationPoint> curve) {
    checkTitration(setup);
    if (curve.empty()) {
        throw Failure(FailureKind::EmptyGrid, "no titration curve to find equivalence points on");
    }
    return equivalencePoints(setup, curve.front().volume, curve.back().volume);
}

} // namespace corvane
