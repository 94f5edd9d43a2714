// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Partial derivatives, in closed form, of the two equations a solution's pH satisfies:
//
//   F = [H+] - [OH-] + C_B - C_S + sum_i C_i q_i = 0
//       (charge balance, q_i = s_i + z_i - n_i + nbar_i, s_i the acid's spectators)
//   I = 1/2 ([H+] + [OH-] + C_B + C_S + sum_i C_i (|s_i| + sum_K z_iK^2 alpha_iK))
//       (ionic strength)
//
// as functions of the pH, of L = log10 gamma1 (0 when ideal), of pKw, of every
// concentration and of every pKa. Under activities [H+] = 10^(-pH - L), [OH-] = 10^(pH - pKw
// - L), and the fractions come from the mixed constants pKa'_j = pKa_j + L (1 - 2 z_j),
// z_j the charge of the species that gives up the j-th proton (charge_balance.h).
//
// Everything follows from the fractions alpha_K at the pH (SpeciesFractions, via the
// ChargeBalance that solved it): with h = 10^-pH and the cumulative constants beta_m,
//   d alpha_K / d pH          = -ln10 alpha_K (K - nbar),
//   d alpha_K / d log10 beta_m = ln10 alpha_K (delta_Km - alpha_m),
// and pKa_j (j = 1 the most acidic) is a term of log10 beta_m for every m >= n - j + 1.

#include "model/solution.h"

#include <span>
#include <vector>

namespace corvane {

// A solved solution, as the partials need it.
struct SolvedState {
    double pH = 0;
    double hydrogen = 0;                        // [H+], mol/L
    double hydroxide = 0;                       // [OH-], mol/L
    double logGammaOne = 0;                     // L; 0 when ideal
    double ionicStrength = 0;                   // the I that L belongs to (under Davies)
    std::vector<std::vector<double>> fractions; // alpha_0 ... alpha_n of every acid
};

struct AcidPartials {
    double balance = 0;                // dF/dC_i = q_i
    double strength = 0;               // dI/dC_i
    double protonVariance = 0;         // sum (K - nbar)^2 alpha_K = -(dq_i/dpH) / ln10
    double protonSkew = 0;             // sum (K - nbar)^3 alpha_K
    double strengthByPh = 0;           // d(dI/dC_i)/dpH
    std::vector<double> balanceByPka;  // dF/dpKa_j (pKa1 first)
    std::vector<double> strengthByPka; // dI/dpKa_j
};

struct BalancePartials {
    double balanceByPh = 0; // always negative: minus the buffer capacity
    double balanceByLogGamma = 0;
    double balanceByPkw = 0;
    double strengthByPh = 0;
    double strengthByLogGamma = 0;
    double strengthByPkw = 0;
    // dF/dC_B = 1 and dF/dC_S = -1; dI/dC_B = dI/dC_S = 1/2.
    std::vector<AcidPartials> acids;
    // d2F/dpH2 and, for a change dC of the concentrations, d2F/dpH dC = sum_i (dq_i/dpH) dC_i.
    double balanceByPhPh = 0;
};

// `solution` holds the concentrations and constants the state was solved with. Without
// `byPka` the pKa partials (and with them balanceByLogGamma and strengthByLogGamma) are left
// out: the slope of an ideal solution does not need them.
BalancePartials balancePartials(const Solution& solution, const SolvedState& state,
                                bool byPka = true);
// The same into `partials`, reusing its storage: along a curve, no allocation per point.
void balancePartials(const Solution& solution, const SolvedState& state, bool byPka,
                     BalancePartials& partials);

} // namespace corvane
