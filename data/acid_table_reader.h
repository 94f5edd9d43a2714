// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the acid table: a CSV file whose first line is exactly
//   name,formula,pkas,charge,ionic_strength,other_names,source
// and whose every other line holds those seven fields (csv_line.h). A field may be quoted ("..."
// with
// "" for a quote inside) so that it can hold commas. The pKa values are separated by ';'.
//
// The reader is strict, because the table is built into the program and a wrong entry would
// give wrong chemistry without a word: it accepts only lower-case names of letters, digits
// and hyphens, each used once; a formula and a source; 1 to 6 finite pKa values in strictly
// ascending order; an integer charge from -6 to +6; the ionic strength (mol/L) at which the
// constants hold, 0 to 5 (0 for thermodynamic values); other names separated by ';', none
// of them empty (the field itself may be). Numbers are read without the locale.
// Anything else is a Failure whose message names the file and the line.

#include "data/acid_library.h"

#include <string_view>
#include <vector>

namespace corvane {

std::vector<LibraryAcid> readAcidTable(std::string_view text, std::string_view fileName);

} // namespace corvane
