// SPDX-License-Identifier: GPL-3.0-or-later
#include "equilibria/dense_solve.h"

#include <cmath>
#include <utility>

namespace corvane::equilibria {

bool factorDense(std::span<double> matrix, std::span<std::size_t> pivots, std::size_t n) {
    // The callers scale their systems to unit diagonals or rows, so an absolute threshold
    // tells a singular matrix from a merely ill-conditioned one.
    constexpr double singular = 1e-300;
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t pivot = k;
        for (std::size_t r = k + 1; r < n; ++r) {
            if (std::abs(matrix[r * n + k]) > std::abs(matrix[pivot * n + k])) {
                pivot = r;
            }
        }
        pivots[k] = pivot;
        if (!(std::abs(matrix[pivot * n + k]) > singular)) {
            return false;
        }
        // The multipliers left of column k stay with the rows they were made for: the
        // solve replays each exchange on the right side at the step it happened.
        if (pivot != k) {
            for (std::size_t c = k; c < n; ++c) {
                std::swap(matrix[k * n + c], matrix[pivot * n + c]);
            }
        }
        const double diagonal = matrix[k * n + k];
        for (std::size_t r = k + 1; r < n; ++r) {
            const double factor = matrix[r * n + k] / diagonal;
            matrix[r * n + k] = factor;
            if (factor == 0) {
                continue;
            }
            for (std::size_t c = k + 1; c < n; ++c) {
                matrix[r * n + c] -= factor * matrix[k * n + c];
            }
        }
    }
    return true;
}

void solveFactored(std::span<const double> factors, std::span<const std::size_t> pivots,
                   std::span<double> rhs, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        std::swap(rhs[k], rhs[pivots[k]]);
        for (std::size_t r = k + 1; r < n; ++r) {
            rhs[r] -= factors[r * n + k] * rhs[k];
        }
    }
    for (std::size_t k = n; k-- > 0;) {
        double sum = rhs[k];
        for (std::size_t c = k + 1; c < n; ++c) {
            sum -= factors[k * n + c] * rhs[c];
        }
        rhs[k] = sum / factors[k * n + k];
    }
}

} // namespace corvane::equilibria
