// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The `--ph PH` or `--range MIN MAX STEP` pair of the subcommands that tabulate over pH; a
// command line may give one of them, not both. Their texts are read by the subcommand, which
// knows what a single pH means for it.

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace corvane::cli {

void addPhOptions(CLI::App& command, std::optional<std::string>& ph,
                  std::vector<std::string>& range);

} // namespace corvane::cli
