// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/warnings.h"

#include "model/number_text.h"
#include "model/pka_plausibility.h"

#include <ostream>
#include <string>

namespace corvane::cli {

void warn(std::ostream& err, std::string_view message) {
    err << "corvane-calc: warning: " << message << '\n';
}

void warnOfUnusualPkas(std::ostream& err, std::string_view option, std::span<const double> pks) {
    std::string list = std::string(option) + " ";
    for (std::size_t k = 0; k < pks.size(); ++k) {
        list += (k == 0 ? "" : ",") + shortestText(pks[k]);
    }
    for (const std::string& note : unusualPkaNotes(pks)) {
        warn(err, list + ": " + note + " (" + std::string(pkaSeparatorHint) + ")");
    }
}

} // namespace corvane::cli
