// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small dense linear systems of the equilibrium solver (a few dozen unknowns at most):
// Gaussian elimination with partial pivoting in place, without allocating. The factors can
// be kept and solved with again: along a grid the Jacobian of the last point gives the
// tangent to the next and tells how far the last iterate still is from the solution.

#include <cstddef>
#include <span>

namespace corvane::equilibria {

// Factors matrix (row-major n by n) in place into L and U with the row exchanges in
// `pivots` (n entries). Returns: false when a pivot vanishes (the matrix is singular to
// working precision); the factors are then unusable.
bool factorDense(std::span<double> matrix, std::span<std::size_t> pivots, std::size_t n);

// Solves with factors from factorDense, overwriting rhs with the solution.
void solveFactored(std::span<const double> factors, std::span<const std::size_t> pivots,
                   std::span<double> rhs, std::size_t n);

} // namespace corvane::equilibria
