// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pH of an ideal solution to some 50 significant digits, apart from the model's code: the
// charge balance written out from the textbook expressions in 50-digit binary floating point
// (Boost.Multiprecision) and bisected on the pH,
//
//   10^-pH - 10^(pH - pKw) + C_B - C_S + sum_i C_i (s_i + sum_K z_iK alpha_iK(pH)) = 0,
//   alpha_K = 10^(S_K - K pH) / sum_J 10^(S_J - J pH),
//
// with S_K the sum of the last K pKa values, z_iK = z_i - (n_i - K) and s_i the acid's
// counter-ions per molecule (its spectators), summed as a separate term. Every input is taken
// as the double the model is given, exactly; 50 digits leave the cancellations between the
// terms (a salt's counter-ion against its acid) far below a double's resolution.

#include "model/solution.h"

#include <algorithm>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cstddef>
#include <vector>

namespace corvane::testing {

using Precise = boost::multiprecision::cpp_bin_float_50;

inline Precise preciseTenTo(const Precise& exponent) {
    static const Precise ln10 = boost::multiprecision::log(Precise(10));
    return boost::multiprecision::exp(exponent * ln10);
}

inline Precise preciseBalance(const Solution& s, const Precise& pH) {
    Precise balance = preciseTenTo(-pH) - preciseTenTo(pH - Precise(s.pKw)) +
                      Precise(s.strongBase) - Precise(s.strongAcid);
    for (const AcidComponent& a : s.acids) {
        const std::size_t n = a.pks.size();
        std::vector<Precise> exponents(n + 1);
        Precise sum = 0;
        for (std::size_t k = 1; k <= n; ++k) {
            sum += Precise(a.pks[n - k]);
            exponents[k] = sum - Precise(static_cast<double>(k)) * pH;
        }
        const Precise largest = *std::max_element(exponents.begin(), exponents.end());
        Precise total = 0;
        Precise charge = 0;
        for (std::size_t k = 0; k <= n; ++k) {
            const Precise term = preciseTenTo(exponents[k] - largest);
            const int z = a.charge - static_cast<int>(n) + static_cast<int>(k);
            total += term;
            charge += z * term;
        }
        balance += Precise(a.concentration) * (Precise(a.spectators) + charge / total);
    }
    return balance;
}

// The balance falls as the pH rises; bisected within [-20, 40] to far below a double's ulp.
inline double precisePh(const Solution& s) {
    Precise low = -20, high = 40;
    for (int i = 0; i < 130; ++i) {
        const Precise mid = (low + high) / 2;
        (preciseBalance(s, mid) > 0 ? low : high) = mid;
    }
    return static_cast<double>((low + high) / 2);
}

} // namespace corvane::testing
