// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stoichiometric points of a titration: the titrant volumes at which the sample's strong
// acid (or base) and then its acids' protons, in order of strength, are used up.
//
// Reference state: every acid fully protonated, no strong base. A solution holds
//   e = C_B - C_S + sum_i z_i C_i
// equivalents of base beyond it (an acid entered as NH4+ with no counter-ion is ammonia:
// z C already taken off). Each proton of each acid, of the sample and of the titrant, is a
// step of C_i at its pKa; steps of equal pKa (one acid entered as two components, or the
// same acid in sample and titrant) are one step. A level m lies between the first m steps
// (given up) and the rest (kept); with q_s(m) and q_t(m) the protons, per litre, of the
// sample's and the titrant's acids in the first m steps, the flask stands at level m when
//
//   V0 (e_s - q_s(m)) + V (e_t - q_t(m)) = 0,   V = V0 (q_s(m) - e_s) / (e_t - q_t(m)).
//
// For a strong base titrant (e_t = C_T, q_t = 0) that is V0 (Q_m - b) / C_T, for a strong
// acid V0 (b - Q_m) / C_T. A titrant acid whose step lies below the level has given its
// proton up: ammonia (NH4+, pKa 9.25, e_t = C) takes one proton per molecule from whatever
// the sample gives up below pH 9.25, and none above, where the denominator vanishes.

#include "model/titration.h"

#include <vector>

namespace corvane {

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
// titrant cannot move has none). The protons of a level are the sample's given up below it
// where the titrant acts as a base there (it takes protons), and those kept above it where
// it acts as an acid. The setup must be checked.
StoichiometricVolumes stoichiometricVolumes(const TitrationSetup& setup);

} // namespace corvane
