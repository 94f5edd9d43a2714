// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fit's results as text for people and its points as CSV, the same from the calculator
// and from the window. Numbers are written without the process locale.

#include "analysis/fit_problem.h"
#include "analysis/titration_fit.h"

#include <string>

namespace corvane::analysis {

// The parameters with standard errors and 95 % intervals, the fit's statistics, the
// correlation matrix and the fitted equivalence points; `withResiduals` adds the table of
// points.
std::string fitReportText(const FitProblem& problem, const FitResult& result, bool withResiduals);

// One line per point of every titration:
//   titration,point,volume,pH,model_pH,residual,sigma,excluded
// numbers in shortest round-trip form, excluded as 0 or 1.
std::string fitPointsCsv(const FitResult& result);

// `value` with as many decimals as show two significant digits of `standardError` (ten
// significant digits when the error is zero or not finite).
std::string valueText(double value, double standardError);

// `value` to `digits` significant digits, exponent form only when it is very large or small.
std::string significantText(double value, int digits);

} // namespace corvane::analysis
