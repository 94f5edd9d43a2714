// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The `--format text|csv|json` option every computing subcommand takes.

#include <string>

namespace CLI {
class App;
}

namespace corvane::cli {

void addFormatOption(CLI::App& command, std::string& format);

} // namespace corvane::cli
