// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How hard the equilibrium solver works and when it calls a solution converged.

namespace corvane::equilibria {

struct SolverOptions {
    // Every mass balance must hold to this, relative to the sum of the magnitudes of its
    // terms (the most that the doubles of those terms can resolve is a few 1e-16).
    double tolerance = 1e-13;
    // Newton steps for one set of present solids, from one start.
    int maxIterations = 200;
    // Newton steps after the fallback start, when the first start failed.
    int maxFallbackIterations = 1000;
    // The largest change of any log10 free concentration in one step (decades).
    double maxLogStep = 6;
    // Solids added or dropped before the active set is given up as cycling.
    int maxActiveSetChanges = 60;
    // A solid whose saturation index exceeds this is supersaturated and joins the set.
    double saturationTolerance = 1e-12;
    // Davies: rounds of (solve, recompute the ionic strength) and their relative tolerance.
    int maxIonicStrengthRounds = 200;
    double ionicStrengthTolerance = 1e-14;
};

} // namespace corvane::equilibria
