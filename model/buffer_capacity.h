// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How well a solution resists a change of pH, and how many protons its acids hold.

#include "model/solution.h"

#include <span>
#include <vector>

namespace corvane {

// beta = dC_B/dpH in mol/L per pH unit, in closed form (ideal activities):
//   ln 10 * ( [H+] + [OH-] + sum_i C_i * ( sum_K K^2 alpha_iK - nbar_i^2 ) )
// The variance in the last term is summed as sum_K (K - nbar)^2 alpha_K, which stays exact
// where one species holds nearly all of the acid. Checks the solution (checkSolution) and
// fails with Value for a pH that is not a finite number.
double bufferCapacity(const Solution& solution, double pH);

// nbar = sum_K K * alpha_K, the mean number of protons bound to one molecule of the acid.
// Fails with Value for a pKa or pH that is not a finite number.
double meanBoundProtons(const AcidComponent& acid, double pH);

struct BufferPoint {
    double pH = 0;
    double capacity = 0;             // beta, mol/L per pH unit
    std::vector<double> meanProtons; // nbar of every acid, in the order of Solution::acids
};

// Both over a grid of pH values, with every acid's constants prepared once. Fails with
// EmptyGrid for no pH values and with Value for a pH that is not a finite number.
std::vector<BufferPoint> bufferCurve(const Solution& solution, std::span<const double> pHs);

} // namespace corvane
