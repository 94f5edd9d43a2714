// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/format_option.h"

#include "cli/output_format.h"

#include <CLI/CLI.hpp>
#include <vector>

namespace corvane::cli {

void addFormatOption(CLI::App& command, std::string& format) {
    const std::vector<std::string> names(std::begin(formatNames), std::end(formatNames));
    command.add_option("--format", format, "text, csv or json")
        ->check(CLI::IsMember(names))
        ->capture_default_str();
}

} // namespace corvane::cli
