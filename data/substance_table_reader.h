// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the substance table: a CSV file (csv_line.h) whose first line is exactly
//   name,formula,acid,acid_units,base_equivalents,other_names,source
// Strict like the acid table: a name of lower-case letters, digits and hyphens used by no
// other substance and no acid; a formula; the name of an acid in `acids`; a whole number of
// acid molecules per formula unit, 1 to 10; equivalents of base from 0 to every proton of
// those molecules; other names separated by ';' (none is allowed, an empty one is not); a
// source. Anything else is a Failure whose message names the file and the line.

#include "data/acid_library.h"

#include <span>
#include <string_view>
#include <vector>

namespace corvane {

// The substances point into `acids`, which must outlive them.
std::vector<LibrarySubstance> readSubstanceTable(std::string_view text, std::string_view fileName,
                                                 std::span<const LibraryAcid> acids);

} // namespace corvane
