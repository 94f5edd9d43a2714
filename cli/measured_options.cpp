// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/measured_options.h"

#include "cli/argument_values.h"
#include "cli/usage_error.h"

#include <CLI/CLI.hpp>

namespace corvane::cli {

void addColumnOptions(CLI::App& command, ColumnArguments& arguments) {
    command
        .add_option("--volume-column", arguments.volume,
                    "the column of volumes: a header name (any letter case) or a number from 1")
        ->type_name("NAME");
    command
        .add_option("--ph-column", arguments.pH,
                    "the column of pH values: a header name (any letter case) or a number from 1")
        ->type_name("NAME");
}

analysis::ColumnChoice columnChoice(const ColumnArguments& arguments) {
    return {arguments.volume, arguments.pH};
}

std::vector<std::string> perFileTexts(std::string_view option, std::string_view text,
                                      std::size_t files) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t slash = text.find('/');
        parts.emplace_back(text.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        text.remove_prefix(slash + 1);
    }
    if (parts.size() == 1) {
        return std::vector<std::string>(files, parts.front());
    }
    if (parts.size() != files) {
        throw UsageError(std::string(option) + ": " + std::to_string(parts.size()) +
                         " values separated by '/' for " + std::to_string(files) +
                         " files; give one value for all or one per file");
    }
    return parts;
}

void titrantArgument(std::string_view option, std::string_view text, TitrationSetup& setup) {
    const auto at = text.find('@');
    const std::string_view kind = text.substr(0, at);
    if (at == std::string_view::npos || (kind != "base" && kind != "acid")) {
        throw UsageError(std::string(option) + ": \"" + std::string(text) +
                         "\" is not base@CONCENTRATION or acid@CONCENTRATION, e.g. base@0.1");
    }
    setup.titrant = kind == "base" ? Titrant::StrongBase : Titrant::StrongAcid;
    setup.titrantConcentration = numberArgument(option, text.substr(at + 1));
}

VolumeSpan volumeSpanArgument(std::string_view option, std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError(std::string(option) + ": \"" + std::string(text) +
                         "\" is not FROM:TO in mL, e.g. 12:24");
    }
    VolumeSpan span{numberArgument(option, text.substr(0, colon)),
                    numberArgument(option, text.substr(colon + 1))};
    if (!(span.from <= span.to)) {
        throw UsageError(std::string(option) + ": \"" + std::string(text) +
                         "\" does not run from a lower to a higher volume");
    }
    return span;
}

} // namespace corvane::cli
