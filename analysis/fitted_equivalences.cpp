// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fitted_equivalences.h"

#include "model/failure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::analysis {

namespace {

struct Proton {
    double pKa = 0;
    std::size_t acid = 0;
};

// The protons in the order the titrant takes (base) or gives (acid) them.
std::vector<Proton> protonOrder(const Solution& sample, Titrant titrant) {
    std::vector<Proton> protons;
    for (std::size_t i = 0; i < sample.acids.size(); ++i) {
        for (double pKa : sample.acids[i].pks) {
            protons.push_back({pKa, i});
        }
    }
    std::stable_sort(protons.begin(), protons.end(), [&](const Proton& a, const Proton& b) {
        return titrant == Titrant::StrongBase ? a.pKa < b.pKa : a.pKa > b.pKa;
    });
    return protons;
}

} // namespace

std::vector<FittedEquivalence> fittedEquivalences(const FitProblem& problem, std::size_t titration,
                                                  const TitrationSetup& setup, double offset,
                                                  double lastVolume,
                                                  std::span<const double> covariance) {
    const Solution& sample = setup.sample;
    const bool base = setup.titrant == Titrant::StrongBase;
    const std::size_t acids = sample.acids.size();
    // E_m = constant + sum_i dE/dC_i C_i + dE/dC_B C_B + dE/dC_S C_S, kept as its gradient.
    std::vector<double> byAcid(acids);
    for (std::size_t i = 0; i < acids; ++i) {
        const double z = sample.acids[i].charge;
        const double n = static_cast<double>(sample.acids[i].protonCount());
        byAcid[i] = base ? -z : z - n;
    }
    const double byBase = base ? -1.0 : 1.0;
    const double byAcidStrong = -byBase;

    std::vector<FittedEquivalence> points;
    const std::vector<Proton> order = protonOrder(sample, setup.titrant);
    const double v0 = setup.sampleVolume;
    const double ct = setup.titrantConcentration;
    for (std::size_t m = 0; m <= order.size(); ++m) {
        if (m > 0) {
            byAcid[order[m - 1].acid] += 1.0;
        }
        double equivalents = byBase * sample.strongBase + byAcidStrong * sample.strongAcid;
        for (std::size_t i = 0; i < acids; ++i) {
            equivalents += byAcid[i] * sample.acids[i].concentration;
        }
        const double volume = v0 * equivalents / ct;
        if (!(volume > 0) || volume > lastVolume) {
            continue;
        }
        // dV/dtheta for the free parameters of this titration.
        const std::size_t p = problem.free.size();
        std::vector<double> gradient(p, 0.0);
        for (std::size_t j = 0; j < p; ++j) {
            const FreeParameter& parameter = problem.free[j];
            if (parameter.quantity == FitQuantity::Pka || parameter.titration != titration) {
                continue;
            }
            switch (parameter.quantity) {
            case FitQuantity::AcidConcentration:
                gradient[j] = v0 * byAcid[parameter.acid] / ct;
                break;
            case FitQuantity::StrongBase:
                gradient[j] = v0 * byBase / ct;
                break;
            case FitQuantity::StrongAcid:
                gradient[j] = v0 * byAcidStrong / ct;
                break;
            case FitQuantity::TitrantConcentration:
                gradient[j] = -volume / ct;
                break;
            default:
                break;
            }
        }
        double variance = 0;
        for (std::size_t j = 0; j < p; ++j) {
            for (std::size_t k = 0; k < p; ++k) {
                variance += gradient[j] * covariance[j * p + k] * gradient[k];
            }
        }
        FittedEquivalence point;
        point.titration = titration;
        point.volume = volume;
        point.standardError = std::sqrt(std::max(variance, 0.0));
        try {
            point.pH = equilibrate(mixtureAt(setup, volume)).pH + offset;
        } catch (const Failure&) {
            // The volume stands on its own; a pH the chemistry cannot give is shown as such.
            point.pH = std::numeric_limits<double>::quiet_NaN();
        }
        point.protons = static_cast<int>(m);
        points.push_back(point);
    }
    return points;
}

} // namespace corvane::analysis
