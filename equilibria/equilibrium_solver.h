// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Solves a system's mass balances for the free component concentrations: Newton-Raphson on
// their logarithms with the analytic Jacobian sum_s c_s a_si a_sj (the Hessian of a convex
// function whose gradient is the balances, so a damped step always makes progress), solids
// by an active set (add the most supersaturated, drop one whose amount turns negative),
// Davies by rounds of the ionic strength.
//
// A solver remembers its last solutions and starts the next solve from them (continuation
// along a grid or a titration): along the tangent that the last Jacobian gives for the
// change of conditions, and along a line of conditions on the cubic through the last two
// solutions and their tangents, so that one Newton step usually ends a point. When that
// start fails it begins once more from a start built from the totals. A solve that does not
// reach the tolerance fails with FailureKind::Convergence: there is no result that is not
// an equilibrium.

#include "equilibria/conditions.h"
#include "equilibria/equilibrium.h"
#include "equilibria/solver_options.h"
#include "equilibria/system.h"

#include <memory>

namespace corvane::equilibria {

class SpeciationSolver {
public:
    // Validates the system (see validateSystem).
    explicit SpeciationSolver(System system, SolverOptions options = {});
    ~SpeciationSolver();
    SpeciationSolver(SpeciationSolver&&) noexcept;
    SpeciationSolver& operator=(SpeciationSolver&&) noexcept;

    const System& system() const;
    const SolverOptions& options() const;

    // Fails with FailureKind::Value for conditions of the wrong size or with values that
    // are not finite, FailureKind::Range for a Davies ionic strength beyond its limit, and
    // FailureKind::Convergence when no equilibrium was reached.
    Equilibrium solve(const Conditions& conditions);
    // The same, into `result`, reusing its storage (for long grids).
    void solveInto(const Conditions& conditions, Equilibrium& result);

    // Forgets the last solution: the next solve starts from the totals.
    void forgetStart();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One solve, with a fresh solver.
Equilibrium solveEquilibrium(const System& system, const Conditions& conditions,
                             const SolverOptions& options = {});

} // namespace corvane::equilibria
