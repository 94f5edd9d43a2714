// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of a fit's free parameters, as the calculator takes them and the reports print
// them:
//
//   pKaJ       pKa J of the first acid (pKa1 the most acidic)    acidI:pKaJ  of acid I
//   C          the concentration of the first acid               acidI:C     of acid I
//   base       the sample's strong base     acid     the sample's strong acid
//   titrant    the titrant's concentration  offset   the pH offset
//
// In a fit of several titrations a quantity of each titration may end in #N to free it in
// titration N only; without it, it is freed in every titration (each its own value). The
// reports always print #N there. Letter case does not matter.

#include "analysis/fit_problem.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::analysis {

std::string parameterName(const FitProblem& problem, const FreeParameter& parameter);

// The parameters named in a comma-separated list, in its order. Fails with
// FailureKind::Value naming a name it does not know or that names what the problem lacks.
std::vector<FreeParameter> freeParametersNamed(std::string_view list, const FitProblem& problem);

} // namespace corvane::analysis
