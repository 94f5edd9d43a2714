// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sample component as written on the command line: PKAS@CONCENTRATION[:CHARGE[:BASE]],
// with the meaning the window gives a row (form/sample.h): the acid's fully protonated form
// of charge CHARGE that has given BASE protons per molecule to strong base, with the Na+ or
// Cl- that make it neutral.
//
//   4.76@0.1            acetic acid, 0.1 mol/L (charge 0: the fully protonated form is HA)
//   4.76@0.1:0:1        sodium acetate
//   9.25@0.1:+1         ammonium chloride; 9.25@0.1:+1:1 is ammonia
//   2.34,9.60@0.1:+1:1  glycine (the zwitterion); :+1 alone is glycine hydrochloride
//   acetic@0.1          an acid of the library by name, which carries its own charge
//   ammonia@0.1         a substance of the library by name (ammonium with 1 equivalent)

#include "form/sample.h"

#include <string_view>
#include <vector>

namespace corvane::cli {

// Fails with a UsageError naming the option for a text of another form, an unreadable
// number, a name the library does not hold, or a charge or equivalents given beside a library
// name (the entry's own belong to its pKa values); the values themselves are checked by the
// chemistry, and equivalents must lie from 0 to the number of pKa values.
SampleComponent componentArgument(std::string_view option, std::string_view text);

// pKa values as --pka takes them: comma-separated numbers ("2.15,7.2,12.35") or the name of
// a library acid ("phosphoric"), with the same failures.
std::vector<double> pkaOrNameArgument(std::string_view option, std::string_view text);

} // namespace corvane::cli
