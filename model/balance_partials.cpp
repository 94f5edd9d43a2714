// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/balance_partials.h"

#include <cmath>
#include <numbers>

namespace corvane {

namespace {

constexpr double ln10 = std::numbers::ln10;

// The proton moments of one acid and their derivatives, from its fractions. Deviations from
// the mean are summed rather than raw moments, so a variance near zero (one species holds
// nearly all of the acid) stays exact.
void acidPartials(const AcidComponent& acid, std::span<const double> alpha, bool byPka,
                  AcidPartials& result) {
    const std::size_t n = acid.protonCount();
    // z_K = z - n + K, here by hand: once per species and point along a curve.
    const double lowest = static_cast<double>(acid.speciesCharge(0));
    double nbar = 0;
    double squaredCharge = 0; // s2 = sum z_K^2 alpha_K
    for (std::size_t k = 0; k <= n; ++k) {
        const double z = lowest + static_cast<double>(k);
        nbar += static_cast<double>(k) * alpha[k];
        squaredCharge += z * z * alpha[k];
    }
    result.protonVariance = 0;
    result.protonSkew = 0;
    double chargeCovariance = 0; // sum (z_K^2 - s2)(K - nbar) alpha_K
    for (std::size_t k = 0; k <= n; ++k) {
        const double deviation = static_cast<double>(k) - nbar;
        const double z = lowest + static_cast<double>(k);
        result.protonVariance += deviation * deviation * alpha[k];
        result.protonSkew += deviation * deviation * deviation * alpha[k];
        chargeCovariance += (z * z - squaredCharge) * deviation * alpha[k];
    }
    // The counter-ions ride with the acid's concentration: they are part of dF/dC and dI/dC.
    result.balance = lowest + nbar + acid.spectators;
    result.strength = (squaredCharge + std::fabs(acid.spectators)) / 2;
    result.strengthByPh = -ln10 * chargeCovariance / 2;
    if (!byPka) {
        result.balanceByPka.clear();
        result.strengthByPka.clear();
        return;
    }

    // pKa_(j+1) is a term of beta_m for m >= n - j: the tail sums run from the most protonated
    // species down, one species more per pKa.
    const double c = acid.concentration;
    result.balanceByPka.assign(n, 0.0);
    result.strengthByPka.assign(n, 0.0);
    double protonTail = 0;
    double chargeTail = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = n - j;
        const double z = acid.speciesCharge(k);
        protonTail += (static_cast<double>(k) - nbar) * alpha[k];
        chargeTail += (z * z - squaredCharge) * alpha[k];
        result.balanceByPka[j] = c * ln10 * protonTail;
        result.strengthByPka[j] = c * ln10 * chargeTail / 2;
    }
}

} // namespace

BalancePartials balancePartials(const Solution& solution, const SolvedState& state, bool byPka) {
    BalancePartials p;
    balancePartials(solution, state, byPka, p);
    return p;
}

void balancePartials(const Solution& solution, const SolvedState& state, bool byPka,
                     BalancePartials& p) {
    const double h = state.hydrogen;
    const double w = state.hydroxide;
    p.balanceByPh = -ln10 * (h + w);
    p.balanceByLogGamma = -ln10 * (h - w);
    p.balanceByPkw = ln10 * w;
    p.strengthByPh = ln10 * (w - h) / 2;
    p.strengthByLogGamma = -ln10 * (h + w) / 2;
    p.strengthByPkw = -ln10 * w / 2;
    p.balanceByPhPh = ln10 * ln10 * (h - w);
    p.acids.resize(solution.acids.size());
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const AcidComponent& acid = solution.acids[i];
        AcidPartials& partials = p.acids[i];
        acidPartials(acid, state.fractions[i], byPka, partials);
        const double c = acid.concentration;
        p.balanceByPh -= ln10 * c * partials.protonVariance;
        p.balanceByPhPh += ln10 * ln10 * c * partials.protonSkew;
        p.strengthByPh += c * partials.strengthByPh;
        // The mixed pKa'_j moves by (1 - 2 z_j) per unit of L.
        const std::size_t n = byPka ? acid.protonCount() : 0;
        for (std::size_t j = 0; j < n; ++j) {
            const double shift = 1.0 - 2.0 * acid.speciesCharge(n - j);
            p.balanceByLogGamma += partials.balanceByPka[j] * shift;
            p.strengthByLogGamma += partials.strengthByPka[j] * shift;
        }
    }
}

} // namespace corvane
