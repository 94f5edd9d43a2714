// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sample of V0 mL of a solution titrated with a strong base or a strong acid. After V mL
// of titrant every concentration of the sample is diluted by V0 / (V0 + V) and the titrant
// adds C_T * V / (V0 + V) of strong base or strong acid.

#include "solution.h"

#include <cstddef>
#include <span>
#include <vector>

namespace corvane {

enum class Titrant { StrongBase, StrongAcid };

struct TitrationSetup {
    Solution sample;         // may hold strong base or acid already (a salt)
    double sampleVolume = 0; // V0, mL
    Titrant titrant = Titrant::StrongBase;
    double titrantConcentration = 0; // C_T, mol/L
};

// Fails with FailureKind::Value, naming the input, for a volume or titrant concentration
// that is not positive, NaN, or a sample that checkSolution refuses.
void checkTitration(const TitrationSetup& setup);

// The solution in the flask after `volume` mL of titrant. Fails as checkTitration does, and
// with Value for a volume that is negative or not a number.
Solution mixtureAt(const TitrationSetup& setup, double volume);

// `points` volumes evenly from 0 to `finalVolume` (both included); fails for fewer than two
// points or a final volume that is not positive. Either grid holds at most maxGridPoints
// volumes (ph_grid.h) and fails with FailureKind::Length for more.
std::vector<double> volumeGrid(double finalVolume, std::size_t points);
// Volumes 0, step, 2 step, ... up to and including the last one not beyond `finalVolume`.
std::vector<double> volumeSteps(double finalVolume, double step);

struct TitrationPoint {
    double volume = 0; // mL of titrant added
    double pH = 0;
    double slope = 0; // dpH/dV, pH units per mL
};

// pH at every volume (solved at each point), with dpH/dV from the curve's neighbours
// (central differences, one-sided at the ends, 0 for a curve of one point). Fails as
// checkTitration does, with EmptyGrid for no volumes and with Value for a volume that is
// negative, not a number or not above the one before it.
std::vector<TitrationPoint> titrationCurve(const TitrationSetup& setup,
                                           std::span<const double> volumes);

// The textbook closed form for one acid component and ideal activities: the titrant volume
// at which the flask has this pH. Fails with FailureKind::Value for a mixture or Davies, and
// with FailureKind::Range for a pH the titration never reaches (a negative volume).
double titrantVolumeAt(const TitrationSetup& setup, double pH);

struct EquivalencePoint {
    double volume = 0; // mL
    double pH = 0;
    // For one acid, the protons per molecule the acid holds fewer than its fully protonated
    // form (base titrant) or more than its fully deprotonated form (acid titrant); at a
    // half-way point, the proton being taken or given. 0 where the sample's own strong acid
    // or base is used up, and for the points found from the curve.
    int protons = 0;
    bool fromCurve = false; // a steepest point of the curve rather than a stoichiometric one
};

struct Equivalences {
    std::vector<EquivalencePoint> equivalence;     // in order of volume
    std::vector<EquivalencePoint> halfEquivalence; // between consecutive equivalence points
};

// For one acid component: every V_eq = k C V0 / C_T, shifted by what the sample held, that
// lies within the curve's volumes (after the first drop of titrant), with its pH, and the
// half-way points (where pH = pKa for a weak acid). For a mixture: the local maxima of
// |dpH/dV| along the curve, each refined by the parabola through it and its neighbours, and
// the points half-way between consecutive ones.
Equivalences equivalencePoints(const TitrationSetup& setup, std::span<const TitrationPoint> curve);

} // namespace corvane
