// SPDX-License-Identifier: GPL-3.0-or-later
#include "solution_options.h"

#include "acid_argument.h"
#include "argument_values.h"
#include "number_text.h"

#include <CLI/CLI.hpp>

namespace corvane::cli {

void addSolutionOptions(CLI::App& command, SolutionArguments& arguments, bool withActivities) {
    command
        .add_option("--acid", arguments.acids,
                    "an acid component, PKAS@CONCENTRATION[:CHARGE] (mol/L, above 0 and at most "
                    "60; charge of the fully protonated form, 0 by default), e.g. 4.76@0.1 or "
                    "2.34,9.60@0.1:+1, or NAME@CONCENTRATION for a library acid (acetic@0.1); "
                    "PKAS separated by commas, a point as the decimal mark, pKa1 first (a list "
                    "out of order or outside -2 ... 16 is computed as given, with a warning); "
                    "repeatable")
        ->type_name("ACID");
    command
        .add_option("--strong-base,--base", arguments.strongBase,
                    "strong base (NaOH), mol/L, 0 ... 60")
        ->type_name("C")
        ->capture_default_str();
    command.add_option("--strong-acid", arguments.strongAcid, "strong acid (HCl), mol/L, 0 ... 60")
        ->type_name("C")
        ->capture_default_str();
    command.add_option("--pkw", arguments.pKw, "pKw of water (14 at 25 degrees C), above 0")
        ->type_name("PKW")
        ->capture_default_str();
    if (withActivities) {
        command.add_flag("--davies", arguments.davies,
                         "activities by Davies' equation (pKa and pKw thermodynamic); the pH "
                         "reported is -log a(H+). Meant for ionic strengths up to about 0.5 "
                         "mol/L: beyond that a warning, beyond 1 mol/L refused");
    }
}

Solution solutionArgument(const SolutionArguments& arguments) {
    Solution solution;
    for (const std::string& acid : arguments.acids) {
        solution.acids.push_back(acidArgument("--acid", acid));
    }
    solution.strongBase = numberArgument("--strong-base", arguments.strongBase);
    solution.strongAcid = numberArgument("--strong-acid", arguments.strongAcid);
    solution.pKw = numberArgument("--pkw", arguments.pKw);
    solution.activity = arguments.davies ? ActivityModel::Davies : ActivityModel::Ideal;
    return solution;
}

std::string acidSummary(const AcidComponent& acid) {
    std::string text = acid.pks.empty() ? "no pKa" : "pKa";
    for (std::size_t j = 0; j < acid.pks.size(); ++j) {
        text += j == 0 ? " " : ", ";
        text += shortestText(acid.pks[j]);
    }
    text += "  charge ";
    text += acid.charge > 0 ? "+" : "";
    text += std::to_string(acid.charge);
    text += "  ";
    text += shortestText(acid.concentration);
    text += " mol/L";
    return text;
}

} // namespace corvane::cli
