// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The `--ph PH` or `--range MIN MAX STEP` pair of the subcommands that tabulate over pH; a
// command line may give one of them, not both. Their texts are read by the subcommand, which
// knows what a single pH means for it.

#include "model/ph_grid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace corvane::cli {

void addPhOptions(CLI::App& command, std::optional<std::string>& ph,
                  std::vector<std::string>& range);

// The grid the pair asks for, streamed row by row: --range MIN MAX STEP with its ends put in
// order, --ph PH as the one point PH, neither `otherwise`. Fails with a UsageError naming
// the option for a text that is not a number, and "<command>: give --ph or --range" when
// neither is given and there is no `otherwise`; with DivisionByZero for a step too small to
// move from MIN (checkStepMoves), whose rows would never end.
GridPlan requestedGrid(std::string_view command, const std::optional<std::string>& ph,
                       const std::vector<std::string>& range,
                       std::optional<GridPlan> otherwise = std::nullopt);

} // namespace corvane::cli
