// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An acid component as written on the command line: PKAS@CONCENTRATION[:CHARGE].
//
//   4.76@0.1           acetic acid, 0.1 mol/L (charge 0: the fully protonated form is HA)
//   2.34,9.60@0.1:+1   glycine entered from H2Gly+
//   acetic@0.1         an acid of the library by name, which carries its own charge

#include "solution.h"

#include <string_view>
#include <vector>

namespace corvane::cli {

// Fails with a UsageError naming the option for a text of another form, an unreadable
// number, a name the library does not hold, or a charge given beside a library name (the
// entry's charge belongs to its pKa values); the values themselves are checked by the
// chemistry.
AcidComponent acidArgument(std::string_view option, std::string_view text);

// pKa values as --pka takes them: comma-separated numbers ("2.15,7.2,12.35") or the name of
// a library acid ("phosphoric"), with the same failures.
std::vector<double> pkaOrNameArgument(std::string_view option, std::string_view text);

} // namespace corvane::cli
