// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines that open a fit report saved from the window, so that a report read later says
// what it was fitted from: the program and its version, the date, the data file, the sample
// and the titrant as they stood when the fit ran (the starting values).

#include "form/titration_request.h"

#include <string>
#include <string_view>

namespace corvane {

// Returns lines such as
//   Corvane 1.2.0 fit report
//   Date: 2026-12-16 13:40 UTC
//   Data file: acetic.csv
//   Sample: 25 mL; acetic (pKa 4.76; 0.1 mol/L); strong acid 0 mol/L; strong base 0 mol/L;
//           activities ideal
//   Titrant: strong base (NaOH) 0.1 mol/L
// each ending in a newline, numbers in their shortest form.
std::string fitReportHeading(const TitrationRequest& request, std::string_view dataFile,
                             std::string_view version, std::string_view date);

} // namespace corvane
