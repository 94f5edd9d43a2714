// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `corvane-calc fit`: the solution chemistry fitted to one or more measured titrations, with
// the free parameters named on the command line, and the fit's statistics.

#include "cli/measured_options.h"
#include "cli/solution_options.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace corvane::cli {

struct FitArguments {
    std::vector<std::string> files;
    ColumnArguments columns;
    SolutionArguments sample; // values may be A/B/... per file
    std::string sampleVolume;
    std::string titrant;
    std::string free;
    std::string offset = "0";
    std::vector<std::string> exclude;
    std::string sigmaPh;
    std::string sigmaVolume;
    std::string maxEvaluations;
    std::string electrodeSlope = "59.16";
    std::string e0; // empty: fitted
    bool residuals = false;
    std::string format = "text";
};

CLI::App* addFitCommand(CLI::App& calculator, FitArguments& arguments);

void runFit(const FitArguments& arguments, std::ostream& out);

} // namespace corvane::cli
