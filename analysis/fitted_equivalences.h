// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stoichiometric equivalence points of a fitted titration and their standard errors.
//
// With a strong-base titrant the sample's acids give up their protons in order of strength
// (the lowest pKa first); after m protons the titrant has matched
//   E_m = sum of the concentrations of the first m protons - b,  b = C_B - C_S + sum_i z_i C_i
// (b: the base the sample holds already, its acids' charges counting as such), and
//   V_m = V0 E_m / C_T.
// With a strong-acid titrant, the mirror: protons are taken up weakest acid first and
//   E_m = b - sum_i n_i C_i + sum of the concentrations of the first m protons.
// V_m is linear in the concentrations and in 1/C_T, so its gradient is exact; its variance
// is g^T Cov g over the free parameters (the pKa values only order the protons).

#include "model/titration.h"
#include "analysis/titration_fit.h"

#include <span>
#include <vector>

namespace corvane::analysis {

// The points of titration `titration` of `problem` with volumes above 0 and up to
// `lastVolume`, at the fitted `setup` (pH NaN where the chemistry cannot give one); `covariance` is
// p x p in the order of problem.free (row-major), `offset` the titration's fitted pH offset.
std::vector<FittedEquivalence> fittedEquivalences(const FitProblem& problem, std::size_t titration,
                                                  const TitrationSetup& setup, double offset,
                                                  double lastVolume,
                                                  std::span<const double> covariance);

} // namespace corvane::analysis
