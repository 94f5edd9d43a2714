// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stoichiometric points of a titration: the titrant volumes at which the sample's strong
// acid (or base) and then its acids' protons, in order of strength, are used up.
//
// Reference state: every acid fully protonated, no strong base. A solution holds
//   e = C_B - C_S + sum_i (z_i + s_i) C_i
// equivalents of base beyond it, s_i the acid's counter-ions per molecule (an acid entered as
// NH4+ with no counter-ion is ammonia: z C already taken off; NH4Cl has s = -1 and e = 0). Each
// proton of each acid, of the sample and of the titrant, is a step of C_i at its pKa; steps of
// equal pKa (one acid entered as two components, or the same acid in sample and titrant) are one
// step. A level m lies between the first m steps (given up) and the rest (kept); with q_s(m) and
// q_t(m) the protons, per litre, of the sample's and the titrant's acids in the first m steps, the
// flask stands at level m when
//
//   V0 (e_s - q_s(m)) + V (e_t - q_t(m)) = 0,   V = V0 (q_s(m) - e_s) / (e_t - q_t(m)).
//
// For a strong base titrant (e_t = C_T, q_t = 0) that is V0 (Q_m - b) / C_T, for a strong
// acid V0 (b - Q_m) / C_T. A titrant acid whose step lies below the level has given its
// proton up: ammonia (NH4+, pKa 9.25, e_t = C) takes one proton per molecule from whatever
// the sample gives up below pH 9.25, and none above, where the denominator vanishes.

#include "model/titration.h"

#include <cstddef>
#include <vector>

namespace corvane {

// A linear form in the concentrations of one solution, mol/L:
//   sum_i acids[i] C_i + strongBase C_B + strongAcid C_S.
struct ConcentrationForm {
    std::vector<double> acids; // one coefficient per acid, in the solution's order
    double strongBase = 0;
    double strongAcid = 0;

    // Returns: the form at the concentrations of `solution`, which holds acids.size() acids.
    double at(const Solution& solution) const;
};

// Level m of a titration as linear forms in the concentrations: the flask stands there when
// V0 sample(c_s) = V titrant(c_t), so its volume and every derivative of the volume by a
// concentration follow from the coefficients alone.
struct StoichiometricLevel {
    ConcentrationForm sample;  // q_s(m) - e_s: base per litre of sample the titrant must bring
    ConcentrationForm titrant; // e_t - q_t(m): base a litre of titrant brings (negative: acid)
    // As EquivalencePoint::protons: the sample's protons given up below the level where the
    // titrant acts as a base there (titrant(c_t) > 0), those kept above it where it acts as
    // an acid.
    int protons = 0;
    // Whether the step just below the level (m > 0) holds none of the titrant's protons, so
    // that its middle is a half-way point of the sample's own.
    bool sampleStep = false;

    // Returns: V0 sample(c_s) / titrant(c_t), mL; not finite where the titrant brings
    // nothing at this level (a titrant acid whose own step it is).
    double volume(const TitrationSetup& setup) const;
};

// Every level of the titration, m = 0 (no step given up) ... the number of steps, in the
// order of m; the titrant as a solution (titrant.h), the titrant's sign where it acts read
// at the setup's concentrations. The setup must be checked.
std::vector<StoichiometricLevel> stoichiometricLevels(const TitrationSetup& setup);

struct StoichiometricVolume {
    double volume = 0; // mL; may be 0 or negative (reached before any titrant)
    int protons = 0;   // as EquivalencePoint::protons
};

struct StoichiometricVolumes {
    std::vector<StoichiometricVolume> equivalence; // in order of volume
    std::vector<StoichiometricVolume> half;        // in order of volume
};

// The volume of every level, and of the middle of every step of the sample's alone, that a
// finite volume reaches, whether the titration reaches it or not (a titrant's level its
// titrant cannot move has none). The setup must be checked.
StoichiometricVolumes stoichiometricVolumes(const TitrationSetup& setup);

} // namespace corvane
