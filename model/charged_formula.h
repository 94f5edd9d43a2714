// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A species of an acid written as a formula of the generic acid A: the protons it holds and
// its charge, "H3A", "H2A-", "HA2-", "A3-" for phosphoric acid, "H2A+", "HA", "A-" for
// glycine entered from H2Gly+. This is how every table, CSV file, chart and legend of a
// solution names a species, in the windows and the calculator alike. (The main window takes
// an acid by its pKa values alone, with no charge: its diagram keeps the labels "A", "H1A",
// "H2A", ... of plot/distribution_curves.h.)

#include <cstddef>
#include <string>

namespace corvane {

// Returns: "H" with the proton count when above 1, "A", and the charge's size when above 1
// and its sign when not 0: speciesName(2, -1) is "H2A-", speciesName(1, 0) "HA".
std::string speciesName(std::size_t protons, int charge);

} // namespace corvane
