// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acids' share of the charge balance written out from the textbook expressions in long
// double, apart from the model's code, as the reference its results are checked against:
//
//   sum_i C_i sum_K z_iK alpha_iK(pH),  alpha_K = 10^(S_K - K pH) / sum_J 10^(S_J - J pH),
//
// with S_K the sum of the last K pKa values and z_iK = z_i - (n_i - K).

#include "model/solution.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace corvane::testing {

inline long double referenceAcidCharge(const Solution& s, long double pH) {
    long double charge = 0;
    for (const AcidComponent& a : s.acids) {
        const std::size_t n = a.pks.size();
        std::vector<long double> terms(n + 1);
        long double exponent = 0, sum = 0;
        for (std::size_t k = 0; k <= n; ++k) {
            if (k > 0) {
                exponent += a.pks[n - k];
            }
            terms[k] = std::pow(10.0L, exponent - static_cast<long double>(k) * pH);
            sum += terms[k];
        }
        for (std::size_t k = 0; k <= n; ++k) {
            const int z = a.charge - static_cast<int>(n) + static_cast<int>(k);
            charge += a.concentration * z * terms[k] / sum;
        }
    }
    return charge;
}

} // namespace corvane::testing
