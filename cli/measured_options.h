// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Options of the subcommands that read measured titrations (`endpoints`, `fit`): the
// columns of the files, a titrant, and values given once for every file or once per file.

#include "analysis/measured_data.h"
#include "model/titration.h"

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace corvane::cli {

struct ColumnArguments {
    std::string volume;
    std::string pH;
};

void addColumnOptions(CLI::App& command, ColumnArguments& arguments);
analysis::ColumnChoice columnChoice(const ColumnArguments& arguments);

// "A/B/C" for `files` files: one text for every file, or exactly one per file. Fails with a
// UsageError naming the option otherwise.
std::vector<std::string> perFileTexts(std::string_view option, std::string_view text,
                                      std::size_t files);

// base@C or acid@C into the setup.
void titrantArgument(std::string_view option, std::string_view text, TitrationSetup& setup);

// "A:B" in mL, A <= B.
struct VolumeSpan {
    double from = 0;
    double to = 0;
};
VolumeSpan volumeSpanArgument(std::string_view option, std::string_view text);

} // namespace corvane::cli
