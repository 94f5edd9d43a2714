// SPDX-License-Identifier: GPL-3.0-or-later
#include "fractions_command.h"

#include "acid_argument.h"
#include "argument_values.h"
#include "format_option.h"
#include "fractions_stream.h"
#include "ph_options.h"
#include "usage_error.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <thread>

namespace corvane::cli {

unsigned defaultThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

CLI::App* addFractionsCommand(CLI::App& calculator, FractionsArguments& arguments) {
    CLI::App* command = calculator.add_subcommand(
        "fractions", "Fractions of every species of an acid at one pH or over a pH range");
    command->footer(
        "\nThe text form is the table the main window appends, byte for byte; rows are written "
        "as they are computed, so a range may hold any number of them.\n"
        "Example: corvane-calc fractions --pka 2.15,7.2,12.35 --range 0 14 0.5");
    command
        ->add_option("--pka", arguments.pka,
                     "pKa values, pKa1 first, comma-separated, or the name of a library acid")
        ->type_name("LIST")
        ->required();
    addPhOptions(*command, arguments.ph, arguments.range);
    addFormatOption(*command, arguments.format);
    arguments.threads = defaultThreads();
    // The default is this machine's, so the help names the rule rather than the number (the
    // manual page is made from the help on the build machine).
    command
        ->add_option("--threads", arguments.threads,
                     "threads computing the rows (by default every core, at most 8)")
        ->check(CLI::Range(1u, 64u));
    return command;
}

void runFractions(const FractionsArguments& arguments, std::ostream& out) {
    FractionsRequest request;
    request.pks = pkaOrNameArgument("--pka", arguments.pka);
    if (!arguments.range.empty()) {
        request.ini = numberArgument("--range", arguments.range[0]);
        request.fin = numberArgument("--range", arguments.range[1]);
        request.step = numberArgument("--range", arguments.range[2]);
    } else if (arguments.ph) {
        // One pH is the range from it to itself with the window's step.
        request.ini = numberArgument("--ph", *arguments.ph);
        request.fin = request.ini;
        request.step = 0.1;
    } else {
        throw UsageError("fractions: give --ph or --range");
    }
    request.format = formatNamed(arguments.format);
    request.threads = arguments.threads;
    writeFractions(request, out);
}

} // namespace corvane::cli
