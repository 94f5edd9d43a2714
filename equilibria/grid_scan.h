// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A speciation diagram: the equilibrium over a grid of pH or of a component's p-value
// (pM = -log10 of the free M held fixed at each point), each point solved from the last.

#include "equilibria/conditions.h"
#include "equilibria/equilibrium.h"
#include "equilibria/solver_options.h"
#include "equilibria/system.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace corvane::equilibria {

struct GridScan {
    std::size_t component = 0; // the component whose free concentration runs over the grid
    double from = 2;
    double to = 12;
    double step = 0.1;
};

// The variable's name as chemists write it: "pH" for H+, else "p" + the component's name.
std::string variableName(const System& system, std::size_t component);

// Returns: the component a variable name ("pH", "pCu2+", "pGly-") refers to. Fails with
// FailureKind::Value naming the variable when there is no such component.
std::size_t variableComponent(const System& system, const std::string& name);

// Returns: the grid's values, from `from` towards `to` by |step| (both ends included when
// the step divides the span). Fails with FailureKind::DivisionByZero for a zero step
// between distinct ends, FailureKind::Value for values that are not finite and
// FailureKind::Length beyond a million points.
std::vector<double> gridValues(const GridScan& scan);

struct SpeciationGrid {
    std::size_t component = 0;
    std::vector<double> values;      // the p-values of the grid
    std::vector<Equilibrium> points; // one per value
};

// What a grid hands its caller at each point: the point's index, its grid value and its
// equilibrium. The equilibrium is overwritten by the next point's, so a caller that keeps
// it copies it.
using GridPointVisitor = std::function<void(std::size_t, double, const Equilibrium&)>;

// Solves the grid at `values` point by point, each from the last, handing each to `visit`
// as it is solved: a caller that writes rows out (the calculator) needs no memory for the
// points, and one that keeps them (scanGrid) copies each. Fails as SpeciationSolver::solve,
// naming the grid value, after visiting the points before it.
void solveGridPoints(const System& system, const Conditions& conditions, std::size_t component,
                     const std::vector<double>& values, const GridPointVisitor& visit,
                     const SolverOptions& options = {});

// Fails as gridValues and as SpeciationSolver::solve, naming the grid value.
SpeciationGrid scanGrid(const System& system, const Conditions& conditions, const GridScan& scan,
                        const SolverOptions& options = {});

} // namespace corvane::equilibria
