// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every titrant as a solution, so the flask and the stoichiometry treat a strong base, a
// strong acid and a mixture alike: a strong titrant adds nothing but its Na+ or Cl-.

#include "model/titration.h"

namespace corvane {

// Returns: C_T of strong base (NaOH) or of strong acid (HCl) for a strong titrant, with the
// sample's pKw and activities; setup.titrantSolution for Titrant::Solution.
Solution titrantAsSolution(const TitrationSetup& setup);

} // namespace corvane
