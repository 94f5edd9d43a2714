// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/stoichiometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

struct ProtonStep {
    double pKa = 0;
    double sample = 0;  // mol/L of sample
    double titrant = 0; // mol/L of titrant
    int protons = 0;    // sample acid protons the step holds
};

void addSteps(const Solution& solution, bool ofSample, std::vector<ProtonStep>& steps) {
    for (const AcidComponent& acid : solution.acids) {
        for (double pKa : acid.pks) {
            steps.push_back(ofSample ? ProtonStep{pKa, acid.concentration, 0, 1}
                                     : ProtonStep{pKa, 0, acid.concentration, 0});
        }
    }
}

std::vector<ProtonStep> protonSteps(const Solution& sample, const Solution& titrant) {
    std::vector<ProtonStep> steps;
    addSteps(sample, true, steps);
    addSteps(titrant, false, steps);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ProtonStep& a, const ProtonStep& b) { return a.pKa < b.pKa; });
    std::vector<ProtonStep> merged;
    for (const ProtonStep& step : steps) {
        if (!merged.empty() && merged.back().pKa == step.pKa) {
            merged.back().sample += step.sample;
            merged.back().titrant += step.titrant;
            merged.back().protons += step.protons;
        } else {
            merged.push_back(step);
        }
    }
    return merged;
}

// e = C_B - C_S + sum z_i C_i.
double baseHeld(const Solution& solution) {
    double held = solution.strongBase - solution.strongAcid;
    for (const AcidComponent& acid : solution.acids) {
        held += acid.charge * acid.concentration;
    }
    return held;
}

// The titrant as a solution: a strong one is C_T of NaOH or of HCl.
Solution titrantOf(const TitrationSetup& setup) {
    Solution titrant;
    switch (setup.titrant) {
    case Titrant::StrongBase:
        titrant.strongBase = setup.titrantConcentration;
        break;
    case Titrant::StrongAcid:
        titrant.strongAcid = setup.titrantConcentration;
        break;
    case Titrant::Solution:
        titrant = setup.titrantSolution;
        break;
    }
    return titrant;
}

void sortByVolume(std::vector<StoichiometricVolume>& volumes) {
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const StoichiometricVolume& a, const StoichiometricVolume& b) {
                         return a.volume < b.volume;
                     });
}

} // namespace

StoichiometricVolumes stoichiometricVolumes(const TitrationSetup& setup) {
    const Solution titrant = titrantOf(setup);
    const double heldBySample = baseHeld(setup.sample); // e_s
    const double heldByTitrant = baseHeld(titrant);     // e_t
    const std::vector<ProtonStep> steps = protonSteps(setup.sample, titrant);
    // q_s(m), q_t(m) and the sample's protons of the first m steps.
    std::vector<double> sampleTaken{0.0};
    std::vector<double> titrantTaken{0.0};
    std::vector<int> counted{0};
    for (const ProtonStep& step : steps) {
        sampleTaken.push_back(sampleTaken.back() + step.sample);
        titrantTaken.push_back(titrantTaken.back() + step.titrant);
        counted.push_back(counted.back() + step.protons);
    }
    const std::size_t last = steps.size();
    // The titrant acts as a base at a level where it holds base beyond the level's reference.
    const auto volume = [&](double sampleProtons, double titrantProtons) {
        return setup.sampleVolume * (sampleProtons - heldBySample) /
               (heldByTitrant - titrantProtons);
    };
    const auto actsAsBase = [&](std::size_t m) { return heldByTitrant - titrantTaken[m] > 0; };

    StoichiometricVolumes result;
    for (std::size_t m = 0; m <= last; ++m) {
        const double v = volume(sampleTaken[m], titrantTaken[m]);
        if (std::isfinite(v)) {
            result.equivalence.push_back(
                {v, actsAsBase(m) ? counted[m] : counted[last] - counted[m]});
        }
        // The middle of step m, from level m - 1 to m, for a step of the sample's alone.
        if (m > 0 && steps[m - 1].titrant == 0) {
            const double middle =
                volume((sampleTaken[m - 1] + sampleTaken[m]) / 2, titrantTaken[m]);
            if (std::isfinite(middle)) {
                result.half.push_back(
                    {middle, actsAsBase(m) ? counted[m] : counted[last] - counted[m - 1]});
            }
        }
    }
    sortByVolume(result.equivalence);
    sortByVolume(result.half);
    return result;
}

} // namespace corvane
