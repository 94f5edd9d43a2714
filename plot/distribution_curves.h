// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of a distribution diagram: the fixed pH axis and one fraction curve per
// species, evaluated by the model. No toolkit here, so the figures can be checked alone.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// The 140 pH values k x 0.1 for k = 0 ... 139 (0.0 ... 13.9; 14 itself is not a point),
// across the charts' pH axis (ph_grid.h).
std::vector<double> plotPhValues();

// "A" for the fully deprotonated species, "H1A", "H2A", ... for 1, 2, ... protons bound: the
// main window's labels, for an acid given by its pKa values alone (no charge). Where the
// charge is known, species are named by charged_formula.h.
std::string speciesLabel(std::size_t protons);

struct SpeciesCurve {
    std::string label;
    std::vector<double> fractions; // one per pH value, in the order of the pH values
};

// One curve per species, 0 ... n protons for n pKa values, at every pH of `pHs`. Fails as
// the model does (Range for pKa sums beyond the double range) before returning anything.
std::vector<SpeciesCurve> speciesCurves(std::span<const double> pks, std::span<const double> pHs);

} // namespace corvane
