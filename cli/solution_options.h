// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options that describe a solution, shared by `ph`, `titrate` and `buffer`: acid
// components, strong base, strong acid, pKw and the activity model.

#include "form/sample.h"
#include "model/solution.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace corvane::cli {

struct SolutionArguments {
    std::vector<std::string> acids; // PKAS@CONCENTRATION[:CHARGE] each
    std::string strongBase = "0";
    std::string strongAcid = "0";
    std::string pKw = "14";
    bool davies = false;
    // Where notes on the input go (the Davies notice); none when null.
    std::ostream* notices = nullptr;
};

// `withActivities` adds --davies.
void addSolutionOptions(CLI::App& command, SolutionArguments& arguments, bool withActivities);

// The sample the arguments describe (form/sample.h's meaning, as in the window).
Sample sampleArgument(const SolutionArguments& arguments);

// The solution of sampleArgument; with Davies activities and constants that are not
// thermodynamic, writes daviesNotice to `arguments.notices`. Fails with a UsageError for a
// text that cannot be read; the chemistry checks the values.
Solution solutionArgument(const SolutionArguments& arguments);

// "pKa 2.15, 7.2, 12.35  charge 0  0.1 mol/L": an acid component as the text forms show it.
std::string acidSummary(const AcidComponent& acid);

} // namespace corvane::cli
