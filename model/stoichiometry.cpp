// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/stoichiometry.h"

#include "model/titrant.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

struct Proton {
    double pKa = 0;
    bool ofSample = true;
    std::size_t acid = 0; // in the sample's or the titrant's list
};

// Every proton of the sample and the titrant, the strongest acid's first; protons of equal
// pKa (one acid entered as two components, or the same acid in sample and titrant) leave
// together, so a step is a run of equal pKa.
std::vector<std::vector<Proton>> protonSteps(const Solution& sample, const Solution& titrant) {
    std::vector<Proton> protons;
    const auto add = [&](const Solution& solution, bool ofSample) {
        for (std::size_t i = 0; i < solution.acids.size(); ++i) {
            for (double pKa : solution.acids[i].pks) {
                protons.push_back({pKa, ofSample, i});
            }
        }
    };
    add(sample, true);
    add(titrant, false);
    std::stable_sort(protons.begin(), protons.end(),
                     [](const Proton& a, const Proton& b) { return a.pKa < b.pKa; });
    std::vector<std::vector<Proton>> steps;
    for (const Proton& proton : protons) {
        if (steps.empty() || steps.back().front().pKa != proton.pKa) {
            steps.emplace_back();
        }
        steps.back().push_back(proton);
    }
    return steps;
}

// The reference state holds every acid fully protonated and no strong base, so a solution
// holds e = C_B - C_S + sum (z_i + s_i) C_i of base beyond it, s_i the acid's counter-ions
// per molecule (sodium counts as base, chloride as acid); `sign` -1 gives -e.
ConcentrationForm baseHeld(const Solution& solution, double sign) {
    ConcentrationForm form;
    form.acids.reserve(solution.acids.size());
    for (const AcidComponent& acid : solution.acids) {
        form.acids.push_back(sign * (acid.charge + acid.spectators));
    }
    form.strongBase = sign;
    form.strongAcid = -sign;
    return form;
}

void sortByVolume(std::vector<StoichiometricVolume>& volumes) {
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const StoichiometricVolume& a, const StoichiometricVolume& b) {
                         return a.volume < b.volume;
                     });
}

} // namespace

double ConcentrationForm::at(const Solution& solution) const {
    double value = strongBase * solution.strongBase + strongAcid * solution.strongAcid;
    for (std::size_t i = 0; i < acids.size(); ++i) {
        value += acids[i] * solution.acids[i].concentration;
    }
    return value;
}

double StoichiometricLevel::volume(const TitrationSetup& setup) const {
    return setup.sampleVolume * sample.at(setup.sample) / titrant.at(titrantAsSolution(setup));
}

std::vector<StoichiometricLevel> stoichiometricLevels(const TitrationSetup& setup) {
    const Solution titrantSolution = titrantAsSolution(setup);
    const std::vector<std::vector<Proton>> steps = protonSteps(setup.sample, titrantSolution);
    // Level 0: q(0) = 0, so the sample's form is -e_s and the titrant's e_t.
    StoichiometricLevel level;
    level.sample = baseHeld(setup.sample, -1.0);
    level.titrant = baseHeld(titrantSolution, 1.0);
    std::vector<StoichiometricLevel> levels{level};
    std::vector<int> given{0}; // the sample's protons in the first m steps
    for (const std::vector<Proton>& step : steps) {
        level.sampleStep = true;
        int sampleProtons = 0;
        for (const Proton& proton : step) {
            if (proton.ofSample) {
                level.sample.acids[proton.acid] += 1.0;
                ++sampleProtons;
            } else {
                level.titrant.acids[proton.acid] -= 1.0;
                level.sampleStep = false;
            }
        }
        given.push_back(given.back() + sampleProtons);
        levels.push_back(level);
    }
    const int all = given.back();
    for (std::size_t m = 0; m < levels.size(); ++m) {
        const bool actsAsBase = levels[m].titrant.at(titrantSolution) > 0;
        levels[m].protons = actsAsBase ? given[m] : all - given[m];
    }
    return levels;
}

StoichiometricVolumes stoichiometricVolumes(const TitrationSetup& setup) {
    const std::vector<StoichiometricLevel> levels = stoichiometricLevels(setup);
    const Solution titrant = titrantAsSolution(setup);
    StoichiometricVolumes result;
    double below = 0; // sample(c_s) of the level before
    for (std::size_t m = 0; m < levels.size(); ++m) {
        const StoichiometricLevel& level = levels[m];
        const double needed = level.sample.at(setup.sample);
        const double brought = level.titrant.at(titrant);
        const double v = setup.sampleVolume * needed / brought;
        if (std::isfinite(v)) {
            result.equivalence.push_back({v, level.protons});
        }
        // The middle of the step from level m - 1 to m, where the titrant acts as at m: a base
        // has taken the step's protons at m, an acid has given them at m - 1.
        if (m > 0 && level.sampleStep) {
            const double middle = setup.sampleVolume * ((below + needed) / 2) / brought;
            if (std::isfinite(middle)) {
                result.half.push_back(
                    {middle, brought > 0 ? level.protons : levels[m - 1].protons});
            }
        }
        below = needed;
    }
    sortByVolume(result.equivalence);
    sortByVolume(result.half);
    return result;
}

} // namespace corvane
