// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ph_options.h"

#include "cli/row_cap.h"

#include "cli/argument_values.h"
#include "cli/usage_error.h"

#include <CLI/CLI.hpp>
#include <utility>

namespace corvane::cli {

void addPhOptions(CLI::App& command, std::optional<std::string>& ph,
                  std::vector<std::string>& range) {
    CLI::Option* single = command.add_option_function<std::string>(
        "--ph", [&ph](const std::string& text) { ph = text; }, "a single pH");
    single->type_name("PH");
    CLI::Option* span = command.add_option("--range", range, "pH from MIN to MAX by STEP")
                            ->expected(3)
                            ->type_name("MIN MAX STEP");
    single->excludes(span);
}

GridPlan requestedGrid(std::string_view command, const std::optional<std::string>& ph,
                       const std::vector<std::string>& range, std::optional<GridPlan> otherwise) {
    if (!range.empty()) {
        double ini = numberArgument("--range", range[0]);
        double fin = numberArgument("--range", range[1]);
        const double step = numberArgument("--range", range[2]);
        if (ini > fin) {
            std::swap(ini, fin);
        }
        const GridPlan plan = planGrid(ini, fin, step);
        checkStepMoves(plan, fin);
        checkTableRows(plan.count);
        return plan;
    }
    if (ph) {
        const double pH = numberArgument("--ph", *ph);
        return planGrid(pH, pH, 0.1);
    }
    if (otherwise) {
        return *otherwise;
    }
    throw UsageError(std::string(command) + ": give --ph or --range");
}

} // namespace corvane::cli
