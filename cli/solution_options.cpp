// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/solution_options.h"

#include "cli/acid_argument.h"
#include "cli/argument_values.h"
#include "model/number_text.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace corvane::cli {

void addSolutionOptions(CLI::App& command, SolutionArguments& arguments, bool withActivities) {
    command
        .add_option("--acid", arguments.acids,
                    "a component, PKAS@CONCENTRATION[:CHARGE[:BASE]] (pKa values separated by "
                    "commas, a point as the decimal mark, pKa1 first; a list out of order or "
                    "outside -2 ... 16 is computed as given, with a warning; mol/L, above 0 and "
                    "at most 60; CHARGE of the fully protonated form, 0 by default; BASE protons "
                    "per molecule given to strong base, 0 by default). The component is that "
                    "substance with the Na+ or Cl- that make it neutral: 9.25@0.1:+1 is NH4Cl, "
                    "9.25@0.1:+1:1 ammonia, 4.76@0.1:0:1 sodium acetate. NAME@CONCENTRATION "
                    "takes a library acid or substance (acetic@0.1, ammonia@0.1, "
                    "disodium-hydrogen-phosphate@0.1); repeatable")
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

Sample sampleArgument(const SolutionArguments& arguments) {
    Sample sample;
    for (const std::string& acid : arguments.acids) {
        sample.components.push_back(componentArgument("--acid", acid));
    }
    sample.strongBase = numberArgument("--strong-base", arguments.strongBase);
    sample.strongAcid = numberArgument("--strong-acid", arguments.strongAcid);
    sample.pKw = numberArgument("--pkw", arguments.pKw);
    sample.activity = arguments.davies ? ActivityModel::Davies : ActivityModel::Ideal;
    return sample;
}

Solution solutionArgument(const SolutionArguments& arguments) {
    const Sample sample = sampleArgument(arguments);
    const std::string notice = daviesNotice(sample);
    if (!notice.empty() && arguments.notices != nullptr) {
        *arguments.notices << "corvane-calc: note: " << notice << '\n';
    }
    return sampleSolution(sample);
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
