// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Aqueous solutions of acids, strong base and strong acid, and the pH at which their charge
// balance holds:
//
//   [H+] + C_B + sum_i C_i * sum_K z_iK * alpha_iK  =  [OH-] + C_S
//
// where alpha_iK is the fraction of acid i that holds K protons, from the same cumulative
// constants as the distribution table (SpeciesFractions), and z_iK = z_i - (n_i - K) is that
// species' charge. The left side minus the right falls strictly as the pH rises, so the root
// is bracketed and found by TOMS 748 (Boost.Math) to a bracket a few ulps wide.
//
// An acid brings no counter-ion unless it is given spectators: with none and no strong acid
// or base beside it, it is the neutral substance dissolved (glycine entered from H2Gly+ is
// the zwitterion, ammonium entered as NH4+ is ammonia). A salt carries its counter-ions with
// its acid: NH4Cl is ammonium with one chloride per molecule (spectators -1), Na2HPO4
// phosphoric acid with two sodium ions (+2). With them the balance counts each acid's
// charges relative to its formula form, q + z_K = K - f with f = n - (q + z) the protons the
// formula holds, so the salt's own large terms are never summed and then cancelled:
//
//   [H+] + C_B + sum_i C_i * sum_K (K - f_i) * alpha_iK  =  [OH-] + C_S.
//
// With Davies activities (davies.h) the pKa and pKw values are thermodynamic; the ionic
// strength counts every ion and is iterated to convergence, and the pH reported is
// -log10 a(H+). Davies' equation is meant for ionic strengths up to about 0.5 mol/L: up to
// daviesLimit (1 mol/L) the result carries a warning, beyond it the computation fails with
// FailureKind::Range, naming the ionic strength, as it does when the iteration does not settle.

#include "model/limits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

// No solution holds more than this of anything, mol/L: water itself is 55.5 mol/L, and the
// densest pure acids (formic 26.5, sulfuric 18.4 mol/L) hold far less.
inline constexpr double maxConcentration = 60.0;

struct AcidComponent {
    std::vector<double> pks;  // pKa1 (the most acidic) first, as the main window takes them
    int charge = 0;           // of the fully protonated form: 0 for HnA, +1 for NH4+ or H2Gly+
    double concentration = 0; // analytical concentration C, mol/L
    // Monovalent counter-ions that came with each molecule, positive for cations (Na+),
    // negative for anions (Cl-): -1 for NH4Cl, +2 for Na2HPO4, 0 for a bare acid. They count
    // as strong base or strong acid of C x |spectators| mol/L.
    double spectators = 0;

    std::size_t protonCount() const { return pks.size(); }
    // The charge of the species that holds `protons` protons: charge - (n - protons).
    int speciesCharge(std::size_t protons) const;
};

enum class ActivityModel { Ideal, Davies };

struct Solution {
    std::vector<AcidComponent> acids;
    double strongBase = 0; // C_B, mol/L of a monovalent cation (Na+ from NaOH)
    double strongAcid = 0; // C_S, mol/L of a monovalent anion (Cl- from HCl)
    double pKw = 14.0;     // 25 degrees C
    ActivityModel activity = ActivityModel::Ideal;
};

// The solution's monovalent strong ions, its acids' spectators added to its strong base and
// acid in the order of the acids: the sodium and chloride a reader of the solution counts.
struct StrongIons {
    double cations = 0; // mol/L: C_B and every C x spectators > 0
    double anions = 0;  // mol/L: C_S and every C x -spectators > 0
};
StrongIons strongIons(const Solution& solution);

// Whether an acid may be absent (0 mol/L): a titration's flask holds the titrant's acids
// at 0 before the first drop, while a solution a person describes holds every acid it names.
enum class AbsentAcids { Refused, Allowed };

// Fails with FailureKind::Value, naming the input, for a concentration that is not positive
// (acids; negative when absent acids are allowed), negative (strong base and acid) or above
// maxConcentration (strong base and acid with the acids' spectators counted in), a charge
// outside -maxCharge ... +maxCharge, spectators outside -maxCharge ... maxPkas + maxCharge,
// a pKw of 0 or less, or NaN anywhere; with FailureKind::Range for a cumulative constant beyond the
// double range.
void checkSolution(const Solution& solution, AbsentAcids absent = AbsentAcids::Refused);

struct ComponentSpeciation {
    std::vector<double> fractions;      // alpha_0 ... alpha_n, index = protons bound
    std::vector<double> concentrations; // C * alpha_K, mol/L
};

struct Equilibrium {
    double pH = 0;                               // -log10 a(H+); -log10 [H+] when ideal
    double hydrogen = 0;                         // [H+], mol/L
    double hydroxide = 0;                        // [OH-], mol/L
    double ionicStrength = 0;                    // mol/L, reported in both models
    std::vector<ComponentSpeciation> components; // in the order of Solution::acids
    // The last bracket of the root finder, in pH: it holds the sign change of the balance and
    // is at most 4 machine epsilons of the larger of |pH| and 1 wide.
    double bracketLow = 0;
    double bracketHigh = 0;
    // What the reader should know about the result: Davies' equation used beyond its range.
    std::vector<std::string> warnings;
};

// The equilibrium of `solution`; checks it first (checkSolution). Never hangs: extreme
// inputs give a finite answer or a Failure (Range when no pH a double can express balances
// the charges, or when the activities do not settle).
Equilibrium equilibrate(const Solution& solution, AbsentAcids absent = AbsentAcids::Refused);

// The same equilibrium under Davies activities, its passes started from a pH and an ionic
// strength near the answer (the last volume of a titration) instead of from the ideal
// solution: along a curve that saves the ideal solve and most passes. It settles to the
// same tolerance as equilibrate. Ideal solutions, and a start that is not a finite pH and
// a non-negative finite strength, take equilibrate's own way.
Equilibrium equilibrateNear(const Solution& solution, double pH, double ionicStrength,
                            AbsentAcids absent = AbsentAcids::Refused);

// Positive charge minus negative charge, mol/L, at `pH` with ideal activities: the function
// whose root equilibrate finds when activities are ideal. Checks the solution first.
double chargeBalance(const Solution& solution, double pH);

} // namespace corvane
