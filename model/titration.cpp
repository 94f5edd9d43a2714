// SPDX-License-Identifier: GPL-3.0-or-later
#include "titration.h"

#include "charge_balance.h"
#include "failure.h"
#include "number_text.h"
#include "ph_grid.h"
#include "ph_root.h"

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
        checkVolume(volumes[i], volumeName(i));
        if (i > 0 && !(volumes[i] > volumes[i - 1])) {
            throw Failure(FailureKind::Value, volumeName(i) + ", " + shortestText(volumes[i]) +
                                                  " mL, does not exceed the one before it");
        }
    }
}

// Central differences inside, one-sided at the ends; a single point has no slope to give.
// Volumes a few subnormal steps apart make the quotient overflow: that slope is no number a
// curve can carry, so the curve fails rather than hand on an infinity.
void fillSlopes(std::vector<TitrationPoint>& curve) {
    const std::size_t n = curve.size();
    for (std::size_t i = 0; i < n && n > 1; ++i) {
        const TitrationPoint& before = curve[i == 0 ? 0 : i - 1];
        const TitrationPoint& after = curve[i + 1 == n ? i : i + 1];
        const double slope = (after.pH - before.pH) / (after.volume - before.volume);
        if (!std::isfinite(slope)) {
            throw Failure(FailureKind::Range, "the slope of the curve between " +
                                                  shortestText(before.volume) + " and " +
                                                  shortestText(after.volume) +
                                                  " mL is beyond the range of a double");
        }
        curve[i].slope = slope;
    }
}

// Where the parabola through three points of |dpH/dV| peaks, kept between the outer two.
double peakVolume(const TitrationPoint& a, const TitrationPoint& b, const TitrationPoint& c) {
    const double ya = std::fabs(a.slope), yb = std::fabs(b.slope), yc = std::fabs(c.slope);
    const double left = b.volume - a.volume;
    const double right = b.volume - c.volume;
    const double denominator = left * (yb - yc) - right * (yb - ya);
    if (denominator == 0) {
        return b.volume;
    }
    const double peak =
        b.volume - (left * left * (yb - yc) - right * right * (yb - ya)) / (2 * denominator);
    return std::clamp(peak, a.volume, c.volume);
}

// The flask of a checked setup after a checked volume.
Solution flaskAt(const TitrationSetup& setup, double volume) {
    const double total = setup.sampleVolume + volume;
    const double dilution = setup.sampleVolume / total;
    const double added = setup.titrantConcentration * volume / total;
    Solution mixture = setup.sample;
    for (AcidComponent& acid : mixture.acids) {
        acid.concentration *= dilution;
    }
    mixture.strongBase *= dilution;
    mixture.strongAcid *= dilution;
    (setup.titrant == Titrant::StrongBase ? mixture.strongBase : mixture.strongAcid) += added;
    return mixture;
}

double phAt(const TitrationSetup& setup, double volume) {
    return equilibrate(flaskAt(setup, volume)).pH;
}

// The mixture's equivalence points: where the curve is steepest.
Equivalences steepestPoints(const TitrationSetup& setup, std::span<const TitrationPoint> curve) {
    Equivalences result;
    for (std::size_t i = 1; i + 1 < curve.size(); ++i) {
        const double here = std::fabs(curve[i].slope);
        if (here > std::fabs(curve[i - 1].slope) && here >= std::fabs(curve[i + 1].slope)) {
            const double volume = peakVolume(curve[i - 1], curve[i], curve[i + 1]);
            result.equivalence.push_back({volume, phAt(setup, volume), 0, true});
        }
    }
    for (std::size_t i = 1; i < result.equivalence.size(); ++i) {
        const double volume = (result.equivalence[i - 1].volume + result.equivalence[i].volume) / 2;
        result.halfEquivalence.push_back({volume, phAt(setup, volume), 0, true});
    }
    return result;
}

// One acid (or none): the titrant volume at which the acid holds k protons fewer than its
// fully protonated form (base titrant) or k more than its fully deprotonated form (acid
// titrant), with half-integer k for the half-way points. The sample's strong base and acid,
// and the charge of the acid as it enters the balance, count as base already added:
//   b = C_B - C_S + z C   (per litre of sample).
double stoichiometricVolume(const TitrationSetup& setup, double k) {
    const Solution& sample = setup.sample;
    const double c = sample.acids.empty() ? 0.0 : sample.acids.front().concentration;
    const double n =
        sample.acids.empty() ? 0.0 : static_cast<double>(sample.acids.front().protonCount());
    const double z = sample.acids.empty() ? 0.0 : static_cast<double>(sample.acids.front().charge);
    const double base = sample.strongBase - sample.strongAcid + z * c;
    const double equivalents =
        setup.titrant == Titrant::StrongBase ? k * c - base : base - (n - k) * c;
    return setup.sampleVolume * equivalents / setup.titrantConcentration;
}

Equivalences stoichiometricPoints(const TitrationSetup& setup, double first, double last) {
    Equivalences result;
    const std::vector<AcidComponent>& acids = setup.sample.acids;
    const std::size_t n = acids.empty() ? 0 : acids.front().protonCount();
    const auto within = [&](double volume) {
        return volume > 0 && volume >= first && volume <= last;
    };
    // For either titrant the volume rises with k.
    for (std::size_t k = 0; k <= n; ++k) {
        const int protons = static_cast<int>(k);
        if (k > 0) {
            const double volume = stoichiometricVolume(setup, static_cast<double>(k) - 0.5);
            if (within(volume)) {
                result.halfEquivalence.push_back({volume, phAt(setup, volume), protons, false});
            }
        }
        const double volume = stoichiometricVolume(setup, static_cast<double>(k));
        if (within(volume)) {
            result.equivalence.push_back({volume, phAt(setup, volume), protons, false});
        }
    }
    return result;
}

} // namespace

void checkTitration(const TitrationSetup& setup) {
    checkSolution(setup.sample);
    checkPositive(setup.sampleVolume, "the sample volume", "mL");
    checkPositive(setup.titrantConcentration, "the titrant concentration", "mol/L");
}

Solution mixtureAt(const TitrationSetup& setup, double volume) {
    checkTitration(setup);
    checkVolume(volume, "the titrant volume");
    return flaskAt(setup, volume);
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
    return volumes;
}

std::vector<TitrationPoint> titrationCurve(const TitrationSetup& setup,
                                           std::span<const double> volumes) {
    checkTitration(setup);
    checkVolumes(volumes);
    std::vector<TitrationPoint> curve;
    curve.reserve(volumes.size());
    if (setup.sample.activity == ActivityModel::Ideal) {
        // The constants stay the same along the titration, only the concentrations change,
        // and each pH is looked for first near the one before it.
        ChargeBalance balance(setup.sample);
        double guess = setup.sample.pKw / 2;
        double firstStep = 3;
        for (double volume : volumes) {
            balance.setConcentrations(flaskAt(setup, volume));
            guess = solvePh(balance, guess, firstStep).pH;
            firstStep = 0.25;
            curve.push_back({volume, guess, 0});
        }
    } else {
        for (double volume : volumes) {
            curve.push_back({volume, phAt(setup, volume), 0});
        }
    }
    fillSlopes(curve);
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
    //   (V0 + V)(h - w) + V0 f + V t = 0,   t = +C_T (base) or -C_T (acid),
    // where f = C_B - C_S + C sum z alpha is the sample's own balance less h - w, so
    //   V = -V0 (h - w + f) / (t + h - w) = -V0 balance(sample) / (t + h - w).
    ChargeBalance balance(setup.sample);
    const double sample = balance.sides(pH).difference();
    const double water = balance.hydrogen(pH) - balance.hydroxide(pH);
    const double titrant = setup.titrant == Titrant::StrongBase ? setup.titrantConcentration
                                                                : -setup.titrantConcentration;
    const double volume = -setup.sampleVolume * sample / (titrant + water);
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
    if (setup.sample.acids.size() <= 1) {
        return stoichiometricPoints(setup, curve.front().volume, curve.back().volume);
    }
    return steepestPoints(setup, curve);
}

} // namespace corvane
