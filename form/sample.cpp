// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/sample.h"

#include "model/number_text.h"

namespace corvane {

double SampleComponent::maxEquivalents() const {
    return static_cast<double>(acid.protonCount()) * acidUnits;
}

Solution sampleSolution(const Sample& sample) {
    Solution solution;
    solution.strongAcid = sample.strongAcid;
    solution.strongBase = sample.strongBase;
    solution.pKw = sample.pKw;
    solution.activity = sample.activity;
    for (const SampleComponent& component : sample.components) {
        AcidComponent acid = component.acid;
        acid.concentration = component.acid.concentration * component.acidUnits;
        // Sodium for the protons given away and for an anionic acid form, chloride for a
        // cationic one: whatever makes the substance neutral. They stay with their acid, so
        // the balance never sums them against it and they dilute and scale with it.
        acid.spectators =
            (component.baseEquivalents - component.acid.charge * component.acidUnits) /
            component.acidUnits;
        solution.acids.push_back(std::move(acid));
    }
    return solution;
}

SampleComponent libraryComponent(const LibraryEntry& entry, double concentration) {
    SampleComponent component;
    component.name = entry.name();
    component.acid.pks = entry.acid().pks;
    component.acid.charge = entry.acid().charge;
    component.acid.concentration = concentration;
    component.acidUnits = entry.acidUnits();
    component.baseEquivalents = entry.baseEquivalents();
    component.constantsIonicStrength = entry.acid().ionicStrength;
    return component;
}

std::string daviesNotice(const Sample& sample) {
    if (sample.activity != ActivityModel::Davies) {
        return {};
    }
    std::string names;
    for (std::size_t i = 0; i < sample.components.size(); ++i) {
        const double strength = sample.components[i].constantsIonicStrength;
        if (strength > 0) {
            names += names.empty() ? "" : ", ";
            names += componentName(sample, i) + " (I = " + shortestText(strength) + " mol/L)";
        }
    }
    if (names.empty()) {
        return {};
    }
    return "The pKa values of " + names +
           " are not thermodynamic; Davies' equation treats them as values at zero ionic "
           "strength and so corrects them a second time.";
}

std::string componentName(const Sample& sample, std::size_t index) {
    const std::string& name = sample.components.at(index).name;
    const std::string number = std::to_string(index + 1);
    if (name.empty()) {
        return "acid " + number;
    }
    // The same substance twice (two rows of acetic acid) still needs two names.
    std::size_t same = 0;
    for (const SampleComponent& other : sample.components) {
        same += other.name == name ? 1 : 0;
    }
    return same > 1 ? name + " " + number : name;
}

} // namespace corvane
