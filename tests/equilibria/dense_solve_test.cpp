// SPDX-License-Identifier: GPL-3.0-or-later
// The solver's dense factors: kept and solved with again for a second right side (as the
// tangent and the settled-iterate test do), with row exchanges, and a singular matrix told.
#include "equilibria/dense_solve.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace corvane::equilibria {
namespace {

struct DenseCase {
    const char* name;
    std::size_t n;
    std::vector<double> matrix; // integers, row-major
    std::vector<double> first;  // two solutions; the right sides are matrix times them,
    std::vector<double> second; // exact in doubles
};

std::vector<double> times(const DenseCase& dense, const std::vector<double>& x) {
    std::vector<double> product(dense.n, 0.0);
    for (std::size_t r = 0; r < dense.n; ++r) {
        for (std::size_t c = 0; c < dense.n; ++c) {
            product[r] += dense.matrix[r * dense.n + c] * x[c];
        }
    }
    return product;
}

void PrintTo(const DenseCase& dense, std::ostream* out) {
    *out << dense.name;
}

class DenseFactors : public ::testing::TestWithParam<DenseCase> {};

TEST_P(DenseFactors, SolveEveryRightSideWithTheSameFactors) {
    const DenseCase& dense = GetParam();
    std::vector<double> factors = dense.matrix;
    std::vector<std::size_t> pivots(dense.n);
    ASSERT_TRUE(factorDense(factors, pivots, dense.n));
    for (const std::vector<double>* expected : {&dense.first, &dense.second}) {
        std::vector<double> rhs = times(dense, *expected);
        solveFactored(factors, pivots, rhs, dense.n);
        for (std::size_t i = 0; i < dense.n; ++i) {
            EXPECT_NEAR(rhs[i], (*expected)[i], 1e-13) << dense.name << ", unknown " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, DenseFactors,
    ::testing::Values(
        DenseCase{"one by one", 1, {4}, {0.5}, {-3}},
        // A zero first pivot: the rows must be exchanged, and the exchange replayed on
        // every later right side.
        DenseCase{"zero leading entry", 3, {0, 2, 1, 3, 1, 0, 1, 1, 4}, {1, -2, 3}, {0, 5, -1}},
        // Rows exchanged at the second step, below rows with different multipliers from
        // the first: each multiplier must meet the right side of its own row.
        DenseCase{
            "exchange at a later step", 3, {4, 1, 0, 2, 1, 1, 1, 3, 1}, {1, 2, 3}, {-2, 0.5, 7}},
        // Elimination without exchanges would divide by 1e-20 and lose the second row.
        DenseCase{"tiny leading entry", 2, {1e-20, 1, 1, 1}, {1, 1}, {-2, 7}},
        DenseCase{"symmetric",
                  4,
                  {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 7},
                  {1, 2, 3, 4},
                  {-1, 0, 0.25, 8}}));

TEST(DenseFactors, TellASingularMatrix) {
    std::vector<double> rankOne{1, 2, 2, 4};
    std::vector<std::size_t> pivots(2);
    EXPECT_FALSE(factorDense(rankOne, pivots, 2));
    std::vector<double> zeroColumn{1, 0, 0, 3, 0, 1, 2, 0, 5};
    pivots.resize(3);
    EXPECT_FALSE(factorDense(zeroColumn, pivots, 3));
}

} // namespace
} // namespace corvane::equilibria
