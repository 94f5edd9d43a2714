// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fit's results as text for people, and as CSV and JSON for scripts: the same from the
// calculator and from the window. Each names the files fitted and the columns and units read
// from them. Numbers are written without the process locale.

#include "analysis/fit_problem.h"
#include "analysis/titration_fit.h"

#include <string>

namespace corvane::analysis {

// The files and columns, the parameters with standard errors and 95 % intervals, the fit's
// statistics (and its warning in words), the correlation matrix and the fitted equivalence
// points; `withResiduals` adds the table of points.
std::string fitReportText(const FitProblem& problem, const FitResult& result, bool withResiduals);

// One table, its first column the kind of row: file (each titration's file and columns),
// parameter, statistic, warning, equivalence (its pH in measured_pH) and, `withResiduals`,
// point (volume, measured and model pH, residual, sigma, volume correction, excluded 0/1):
//   kind,name,titration,point,volume,value,standard_error,lower95,upper95,measured_pH,
//   model_pH,residual,sigma,excluded,volume_correction
// numbers in shortest round-trip form.
std::string fitReportCsv(const FitProblem& problem, const FitResult& result, bool withResiduals);

// The same as one JSON document; `withResiduals` adds "residuals", one object per point.
std::string fitReportJson(const FitProblem& problem, const FitResult& result, bool withResiduals);

// The table a fit's points are saved as: exactly what `corvane-calc fit --residuals --format
// csv` writes (fitReportCsv with the points), from the calculator and the window alike.
std::string residualsCsv(const FitProblem& problem, const FitResult& result);

// `value` with as many decimals as show two significant digits of `standardError` (ten
// significant digits when the error is zero or not finite).
std::string valueText(double value, double standardError);

} // namespace corvane::analysis
