// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stoichiometric points of a titration: the titrant equivalents, per litre of sample, at
// which the sample's strong acid (or base) and then its acids' protons, in order of
// strength, are used up.
//
// Reference state: every acid fully protonated, no strong base. The sample holds
//   b = C_B - C_S + sum_i z_i C_i
// equivalents of base beyond it (an acid entered as NH4+ with no counter-ion is ammonia:
// z C already taken off). Each proton of each acid is a step of C_i at its pKa; steps of
// equal pKa (one acid entered as two components) are one step. With Q_m the protons of the
// first m steps, a base titrant reaches step m at Q_m - b equivalents, an acid titrant at
// b - Q_m; Q_0 = 0 is where the strong acid (or base) is used up.

#include "titration.h"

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

// Every step's volume, whether the titration reaches it or not. The setup must be checked.
StoichiometricVolumes stoichiometricVolumes(const TitrationSetup& setup);

} // namespace corvane
