// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a fit of one titration may leave free, the offer the window makes as boxes to tick.

#include "analysis/fit_problem.h"
#include "model/titration.h"

#include <vector>

namespace corvane::analysis {

// Returns, acid by acid, every pKa and then the concentration of the acid; after them the
// sample's strong base and strong acid, the titrant's concentration and the pH offset, all
// of titration 0. Named by parameterName (fit_parameter_names.h).
std::vector<FreeParameter> offeredParameters(const TitrationSetup& setup);

} // namespace corvane::analysis
