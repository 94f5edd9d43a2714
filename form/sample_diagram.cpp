// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/sample_diagram.h"

#include "model/charged_formula.h"
#include "model/ph_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace corvane {

namespace {

std::string label(const DiagramSpecies& species, std::size_t acids,
                  std::span<const std::string> acidNames) {
    // Named as the window's species table and CSV name them, so a line and its row match.
    const std::string name = speciesName(species.protons, species.charge);
    // With a single acid the species name alone is unambiguous, so `acidNames` is not consulted.
    if (acids <= 1) {
        return name;
    }
    // A list of names shorter than the list of acids is allowed: the acids beyond it are called
    // "acid K", counted from 1.
    const std::string acid = species.acid < acidNames.size()
                                 ? acidNames[species.acid]
                                 : "acid " + std::to_string(species.acid + 1);
    return acid + ' ' + name;
}

} // namespace

SampleDiagram sampleDiagram(const Solution& sample, std::span<const std::string> acidNames) {
    LogConcentrationDiagram diagram(sample);
    SampleDiagram result;
    result.pH = diagram.equilibrium().pH;
    // Asked of the diagram at the equilibrium pH, not taken as minus the pH.
    result.logHydrogen = diagram.at(result.pH).logHydrogen;
    result.systemPoints = diagram.systemPoints();
    result.hydrogen.label = "H⁺";
    result.hydroxide.label = "OH⁻";
    // One empty line is made per species, in the diagram's order, before any point is added. The
    // loop below relies on it: entry j of a row goes to line j.
    for (const DiagramSpecies& species : diagram.species()) {
        result.species.push_back({label(species, sample.acids.size(), acidNames), {}, {}});
    }
    for (const LogConcentrationRow& row : diagram.over(phAxisPoints())) {
        result.hydrogen.pHs.push_back(row.pH);
        result.hydrogen.values.push_back(row.logHydrogen);
        result.hydroxide.pHs.push_back(row.pH);
        result.hydroxide.values.push_back(row.logHydroxide);
        for (std::size_t j = 0; j < row.species.size(); ++j) {
            // A missing value adds neither a pH nor a value, so the two vectors of a line stay
            // equal in length, though they may be shorter than those of the hydrogen line.
            if (row.species[j]) {
                result.species[j].pHs.push_back(row.pH);
                result.species[j].values.push_back(*row.species[j]);
            }
        }
    }
    double highest = 0;
    for (const AcidComponent& acid : sample.acids) {
        highest = std::max(highest, acid.concentration);
    }
    // The logarithm is taken only of a positive number. A largest concentration of 0.1 gives -1;
    // with no acids `highest` stays 0 and so does the result.
    result.highestLogConcentration = highest > 0 ? std::log10(highest) : 0.0;
    return result;
}

} // namespace corvane
