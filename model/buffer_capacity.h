#pragma once
// How well a solution resists a change of pH, and how many protons its acids hold.

#include "solution.h"

namespace corvane {

// beta = dC_B/dpH in mol/L per pH unit, in closed form (ideal activities):
//   ln 10 * ( [H+] + [OH-] + sum_i C_i * ( sum_K K^2 alpha_iK - nbar_i^2 ) )
double bufferCapacity(const Solution& solution, double pH);

// nbar = sum_K K * alpha_K, the mean number of protons bound to one molecule of the acid.
double meanBoundProtons(const AcidComponent& acid, double pH);

} // namespace corvane
