// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small dense linear systems of the equilibrium solver (a few dozen unknowns at most):
// Gaussian elimination with partial pivoting in place, without allocating.

#include <cstddef>
#include <span>

namespace corvane::equilibria {

// Solves matrix * x = rhs for x (row-major n by n), overwriting both; x is left in rhs.
// Returns: false when a pivot vanishes (the matrix is singular to working precision).
bool solveDense(std::span<double> matrix, std::span<double> rhs, std::size_t n);

} // namespace corvane::equilibria
