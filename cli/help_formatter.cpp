// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help_formatter.h"

#include <sstream>

namespace corvane::cli {

std::string HelpFormatter::make_option(const CLI::Option* option, bool isPositional) const {
    const std::string name =
        "  " + make_option_name(option, isPositional) + make_option_opts(option);
    const std::string description = make_option_desc(option);
    const std::size_t column = get_column_width();
    constexpr std::size_t gap = 2;

    std::ostringstream out;
    out << name;
    if (!description.empty()) {
        if (name.size() + gap > column) {
            out << '\n' << std::string(column, ' ');
        } else {
            out << std::string(column - name.size(), ' ');
        }
        // Continuation lines line up under the first.
        for (const char c : description) {
            out.put(c);
            if (c == '\n') {
                out << std::string(column, ' ');
            }
        }
    }
    out << '\n';
    return out.str();
}

} // namespace corvane::cli
