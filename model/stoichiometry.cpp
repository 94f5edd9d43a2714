// SPDX-License-Identifier: GPL-3.0-or-later
#include "stoichiometry.h"

#include <algorithm>

namespace corvane {

namespace {

struct ProtonStep {
    double pKa = 0;
    double amount = 0; // mol/L of sample
    int protons = 0;   // acid protons the step holds
};

std::vector<ProtonStep> protonSteps(const Solution& sample) {
    std::vector<ProtonStep> steps;
    for (const AcidComponent& acid : sample.acids) {
        for (double pKa : acid.pks) {
            steps.push_back({pKa, acid.concentration, 1});
        }
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ProtonStep& a, const ProtonStep& b) { return a.pKa < b.pKa; });
    std::vector<ProtonStep> merged;
    for (const ProtonStep& step : steps) {
        if (!merged.empty() && merged.back().pKa == step.pKa) {
            merged.back().amount += step.amount;
            merged.back().protons += step.protons;
        } else {
            merged.push_back(step);
        }
    }
    return merged;
}

} // namespace

StoichiometricVolumes stoichiometricVolumes(const TitrationSetup& setup) {
    const Solution& sample = setup.sample;
    double held = sample.strongBase - sample.strongAcid; // b
    for (const AcidComponent& acid : sample.acids) {
        held += acid.charge * acid.concentration;
    }
    const std::vector<ProtonStep> steps = protonSteps(sample);
    // Q_m and P_m: the protons of the first m steps, in mol/L and in count.
    std::vector<double> taken{0.0};
    std::vector<int> counted{0};
    for (const ProtonStep& step : steps) {
        taken.push_back(taken.back() + step.amount);
        counted.push_back(counted.back() + step.protons);
    }
    const std::size_t last = steps.size();
    const double perEquivalent = setup.sampleVolume / setup.titrantConcentration;
    const bool base = setup.titrant == Titrant::StrongBase;
    const auto volume = [&](double protons) {
        return perEquivalent * (base ? protons - held : held - protons);
    };

    StoichiometricVolumes result;
    // A base titrant meets the steps from the first; an acid titrant from the last.
    for (std::size_t i = 0; i <= last; ++i) {
        const std::size_t m = base ? i : last - i;
        const int protons = base ? counted[m] : counted[last] - counted[m];
        if (base ? m > 0 : m < last) {
            const std::size_t from = base ? m - 1 : m + 1;
            result.half.push_back({volume((taken[from] + taken[m]) / 2), protons});
        }
        result.equivalence.push_back({volume(taken[m]), protons});
    }
    return result;
}

} // namespace corvane
