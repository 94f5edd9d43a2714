// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A titration: a vessel with its totals receives a titrant with its own totals; each
// addition dilutes both. Components held fixed (a buffered pH) stay fixed throughout.

#include "equilibria/conditions.h"
#include "equilibria/equilibrium.h"
#include "equilibria/solver_options.h"
#include "equilibria/system.h"

#include <vector>

namespace corvane::equilibria {

struct TitrationSetup {
    double vesselVolume = 25;          // mL
    Conditions vessel;                 // totals in the vessel before any addition
    std::vector<double> titrantTotals; // mol/L of each component in the titrant
};

// Returns: the totals after `added` mL of titrant, (V0 T0 + v Tt) / (V0 + v).
std::vector<double> mixedTotals(const TitrationSetup& setup, double added);

struct TitrationCurve {
    std::vector<double> volumes;     // mL added
    std::vector<Equilibrium> points; // one per volume
};

// Fails with FailureKind::Value for a vessel volume that is not positive or volumes that
// are negative or not finite, and as SpeciationSolver::solve, naming the volume.
TitrationCurve simulateTitration(const System& system, const TitrationSetup& setup,
                                 const std::vector<double>& volumes,
                                 const SolverOptions& options = {});

} // namespace corvane::equilibria
