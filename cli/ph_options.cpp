// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ph_options.h"

#include <CLI/CLI.hpp>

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

} // namespace corvane::cli
