// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sample of V0 mL of a solution titrated with a strong base, a strong acid, or any solution
// (acids with their charges and concentrations, strong base and acid: ammonia, sodium
// carbonate, acetic acid). After V mL of titrant every concentration of the sample is diluted
// by V0 / (V0 + V) and every concentration of the titrant by V / (V0 + V) (flask.h): the
// flask holds the sample's acids, then the titrant's.

#include "model/solution.h"

#include <cstddef>
#include <span>
#include <vector>

namespace corvane {

enum class Titrant { StrongBase, StrongAcid, Solution };

struct TitrationSetup {
    Solution sample;         // may hold strong base or acid already (a salt)
    double sampleVolume = 0; // V0, mL
    Titrant titrant = Titrant::StrongBase;
    double titrantConcentration = 0; // C_T, mol/L, of a strong base or acid titrant
    // The titrant when `titrant` is Titrant::Solution: its acids, strong base and strong acid
    // (an acid brings no counter-ion, as in any Solution). Its pKw and activity model are
    // the sample's.
    Solution titrantSolution;
};

// Fails with FailureKind::Value, naming the input, for a volume that is not positive or NaN,
// a sample that checkSolution refuses; for a strong titrant, a concentration that is not
// positive or is above maxConcentration; for a titrant solution, one that checkSolution
// refuses (which holds its own concentrations to maxConcentration), one that holds nothing,
// and one with acids that cannot titrate the sample: no volume of it reaches an equivalence
// point (stoichiometry.h), as a weak acid added to an acid, or ammonia to acetate.
void checkTitration(const TitrationSetup& setup);

// The solution in the flask after `volume` mL of titrant. Fails as checkTitration does, with
// Value for a volume that is negative or not a number, and with Range where V0 + V
// overflows or an acid is diluted below the smallest double.
Solution mixtureAt(const TitrationSetup& setup, double volume);

// `points` volumes evenly from 0 to `finalVolume` (both included); fails for fewer than two
// points or a final volume that is not positive. Either grid holds at most maxGridPoints
// volumes (ph_grid.h) and fails with FailureKind::Length for more.
std::vector<double> volumeGrid(double finalVolume, std::size_t points);
// Volumes 0, step, 2 step, ... up to and including the last one not beyond `finalVolume`;
// fails with Value, as volumeGrid does for one point, when the step goes beyond it.
std::vector<double> volumeSteps(double finalVolume, double step);

struct TitrationPoint {
    double volume = 0; // mL of titrant added
    double pH = 0;
    double slope = 0; // dpH/dV, pH units per mL: exact (ph_derivatives.h), whatever the grid
    double ionicStrength = 0; // mol/L under Davies activities; 0 (not computed) when ideal
};

// pH and the exact dpH/dV at every volume. Fails as checkTitration does, with EmptyGrid for
// no volumes, with Value for a volume that is negative, not a number or not above the one
// before it, and with Range for a slope beyond the range of a double.
std::vector<TitrationPoint> titrationCurve(const TitrationSetup& setup,
                                           std::span<const double> volumes);

// The textbook closed form for a sample of one acid component and ideal activities (any
// titrant): the titrant volume at which the flask has this pH. Fails with FailureKind::Value
// for a sample mixture or Davies, and with FailureKind::Range for a pH the titration never
// reaches (a negative volume).
double titrantVolumeAt(const TitrationSetup& setup, double pH);

enum class EquivalenceKind {
    // Where the titrant added equals the sample's strong acid (base titrant) or strong base
    // (acid titrant) plus the protons of its acids taken in order of strength; a titrant's
    // own acids count with the protons they hold there (stoichiometry.h).
    Stoichiometric,
    // Where the curve has a maximum of |dpH/dV| that stands out as a jump.
    Inflection,
    // Half-way between two consecutive stoichiometric points (or the start of a proton's
    // titration and its end): where pH is near that proton's pKa for a weak acid.
    HalfEquivalence,
};

struct EquivalencePoint {
    double volume = 0; // mL
    double pH = 0;
    // Stoichiometric and half-way points: the acid protons, counted one per proton of each
    // acid in order of strength, taken off the fully protonated sample (base titrant) or left
    // on above its fully deprotonated form (acid titrant); at a half-way point, the proton
    // being taken or given. 0 where the sample's own strong acid or base is used up and at
    // inflection points. For one acid: protons per molecule.
    int protons = 0;
    EquivalenceKind kind = EquivalenceKind::Stoichiometric;
};

struct Equivalences {
    // Stoichiometric and inflection points together, in order of volume.
    std::vector<EquivalencePoint> equivalence;
    std::vector<EquivalencePoint> halfEquivalence; // in order of volume
};

// How far |dpH/dV| at a maximum must stand above the lower ground around it for the
// maximum to count as an inflection point: above both neighbouring minima (or the ends of
// the volume range where no minimum lies between) by this factor.
inline constexpr double jumpContrast = 5.0;

// Every point of either kind, and the half-way points, that lies within [firstVolume,
// lastVolume] after the first drop of titrant (ends included). Stoichiometric points come
// from the composition alone. Inflection points are the roots of the exact d2pH/dV2
// (TOMS 748, Boost.Math) between nodes laid out from the stoichiometric volumes and the
// range alone, where |dpH/dV| has a maximum that passes jumpContrast: neither depends on a
// grid of points. Fails as checkTitration does, with Value for a range that is not
// 0 <= firstVolume <= lastVolume, and with Range where the pH cannot be solved or its
// curvature leaves the double range.
Equivalences equivalencePoints(const TitrationSetup& setup, double firstVolume, double lastVolume);
// The same over the curve's range of volumes (its first and last); EmptyGrid for no curve.
Equivalences equivalencePoints(const TitrationSetup& setup, std::span<const TitrationPoint> curve);

} // namespace corvane
