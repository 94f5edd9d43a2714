// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_format.h"

#include <iterator>

namespace corvane::cli {

OutputFormat formatNamed(std::string_view name) {
    for (std::size_t i = 0; i < std::size(formatNames); ++i) {
        if (formatNames[i] == name) {
            return static_cast<OutputFormat>(i);
        }
    }
    return OutputFormat::Text;
}

} // namespace corvane::cli
