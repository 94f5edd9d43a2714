// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/log_concentration.h"

#include "model/davies.h"
#include "model/failure.h"
#include "model/number_text.h"

#include <cmath>
#include <limits>

namespace corvane {

namespace {

double logGammaOneOf(const Solution& solution, const Equilibrium& equilibrium) {
    return solution.activity == ActivityModel::Davies ? daviesLogGamma(1, equilibrium.ionicStrength)
                                                      : 0.0;
}

std::optional<double> logOf(double concentration) {
    if (concentration >= std::numeric_limits<double>::min() &&
        concentration <= std::numeric_limits<double>::max()) {
        return std::log10(concentration);
    }
    return std::nullopt;
}

} // namespace

LogConcentrationDiagram::LogConcentrationDiagram(const Solution& solution)
    : equilibrium_(equilibrate(solution)), logGammaOne_(logGammaOneOf(solution, equilibrium_)),
      pKw_(solution.pKw), balance_(solution, logGammaOne_) {
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const AcidComponent& acid = solution.acids[i];
        for (std::size_t k = 0; k <= acid.protonCount(); ++k) {
            species_.push_back({i, k, acid.speciesCharge(k)});
        }
        const double logConcentration = std::log10(acid.concentration);
        const std::vector<double> pks = mixedPks(acid, logGammaOne_);
        for (std::size_t j = 0; j < pks.size(); ++j) {
            systemPoints_.push_back({i, j + 1, pks[j], logConcentration});
        }
    }
}

LogConcentrationRow LogConcentrationDiagram::at(double pH) {
    if (!std::isfinite(pH)) {
        throw Failure(FailureKind::Value,
                      "the pH must be a finite number, not " + shortestText(pH));
    }
    LogConcentrationRow row;
    row.pH = pH;
    // [H+] = 10^-pH / gamma1 and [OH-] = Kw / (gamma1^2 [H+]) (charge_balance.h), as logs.
    // Written so that pH 0 gives +0, not -0.
    row.logHydrogen = (0.0 - pH) - logGammaOne_;
    row.logHydroxide = (pH - pKw_) - logGammaOne_;
    if (!std::isfinite(row.logHydrogen) || !std::isfinite(row.logHydroxide)) {
        // Only a pH and a pKw near the double range's ends get here (pH -1e308, pKw 1e308).
        throw Failure(FailureKind::Range, "log [H+] or log [OH-] at pH " + shortestText(pH) +
                                              " lies beyond the double range");
    }
    row.species.reserve(species_.size());
    for (const ComponentSpeciation& acid : balance_.speciation(pH)) {
        for (double concentration : acid.concentrations) {
            row.species.push_back(logOf(concentration));
        }
    }
    return row;
}

std::vector<LogConcentrationRow> LogConcentrationDiagram::over(std::span<const double> pHs) {
    if (pHs.empty()) {
        throw Failure(FailureKind::EmptyGrid, "no pH values to draw the diagram at");
    }
    std::vector<LogConcentrationRow> rows;
    rows.reserve(pHs.size());
    for (double pH : pHs) {
        rows.push_back(at(pH));
    }
    return rows;
}

} // namespace corvane
