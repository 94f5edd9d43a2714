// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/distribution_curves.h"

#include "model/molar_fraction.h"
#include "model/ph_grid.h"

#include <cmath>

namespace corvane {

namespace {

constexpr double plotPhStep = 0.1;

} // namespace

std::vector<double> plotPhValues() {
    const auto count = static_cast<std::size_t>(std::lround((phAxisHigh - phAxisLow) / plotPhStep));
    std::vector<double> pHs;
    pHs.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        pHs.push_back(phAxisLow + static_cast<double>(k) * plotPhStep);
    }
    return pHs;
}

std::string speciesLabel(std::size_t protons) {
    if (protons == 0) {
        return "A";
    }
    std::string label = "H";
    label += std::to_string(protons);
    label += 'A';
    return label;
}

std::vector<SpeciesCurve> speciesCurves(std::span<const double> pks, std::span<const double> pHs) {
    // The model over the plot's own span; its fractions are asked for at `pHs` directly.
    const Molar_fraction model(std::vector<double>(pks.begin(), pks.end()), phAxisLow, phAxisHigh,
                               plotPhStep);
    std::vector<SpeciesCurve> curves;
    curves.reserve(pks.size() + 1);
    for (std::size_t protons = 0; protons <= pks.size(); ++protons) {
        curves.push_back({speciesLabel(protons), model.FK(pHs, protons)});
    }
    return curves;
}

} // namespace corvane
