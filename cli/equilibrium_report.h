// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The columns the general-equilibria subcommands share: every species' log10 concentration,
// each solid's saturation index and amount precipitated, and the ionic strength; and the
// conditional constants of a model's 1:1 complexes at a fixed pH.

#include "cli/output_format.h"
#include "equilibria/equilibrium.h"
#include "equilibria/system.h"

#include <string>
#include <vector>

namespace corvane::cli {

// "log[CuGly+]" style names in text, plain species names in CSV and JSON; then
// "SI(solid)", "solid(mol/L)", "I".
std::vector<std::string> equilibriumColumns(const equilibria::System& system, OutputFormat format);

// The values of those columns; a log10 of an absent species is -infinity.
std::vector<double> equilibriumValues(const equilibria::Equilibrium& equilibrium);

// One row: text with 4 decimals and "-inf", CSV shortest round-trip with an empty cell,
// JSON an array with null, each followed by its separator for the format (`first` row
// of a JSON array gets no comma).
void appendEquilibriumRow(std::string& text, OutputFormat format, double lead,
                          const std::vector<double>& values, bool first);

// The conditional constants, as text lines, of every 1:1 complex of two components other
// than H+ in the system at `pH` ("" when there is no H+ or no such complex).
std::string conditionalConstantsText(const equilibria::System& system, double pH);

} // namespace corvane::cli
