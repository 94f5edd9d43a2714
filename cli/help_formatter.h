// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calculator's help layout: CLI11's, except that an option's description stays at least
// two spaces away from its name and type, or starts on the next line. CLI11 leaves a single
// space when the name ends one column short of the descriptions, and the two read as one run
// of words, to a person and to help2man, which makes the manual pages from the help.

#include <CLI/CLI.hpp>
#include <string>

namespace corvane::cli {

class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* option, bool isPositional) const override;
};

} // namespace corvane::cli
