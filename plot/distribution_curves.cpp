// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/distribution_curves.h"

#include "model/molar_fraction.h"

namespace corvane {

std::vector<double> plotPhValues() {
    constexpr int count = 140;
    std::vector<double> pHs;
    pHs.reserve(count);
    for (int k = 0; k < count; ++k) {
        pHs.push_back(k * 0.1);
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
    // The range arguments are not used: the plot lays its own pH values.
    const Molar_fraction model(std::vector<double>(pks.begin(), pks.end()), 0.0, 14.0, 0.1);
    std::vector<SpeciesCurve> curves;
    curves.reserve(pks.size() + 1);
    for (std::size_t protons = 0; protons <= pks.size(); ++protons) {
        curves.push_back({speciesLabel(protons), model.FK(pHs, protons)});
    }
    return curves;
}

} // namespace corvane
