// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/warnings.h"

#include "model/number_text.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::cli {

namespace {

std::string listText(std::span<const double> pks) {
    std::string text;
    for (double pK : pks) {
        text += text.empty() ? "" : ",";
        text += shortestText(pK);
    }
    return text;
}

// Read as the list separator, a decimal comma splits one value in two; say so.
constexpr std::string_view separatorNote =
    " (the list separator is a comma and the decimal mark a point; computed as given)";

} // namespace

void warn(std::ostream& err, std::string_view message) {
    err << "corvane-calc: warning: " << message << '\n';
}

void warnOfUnusualPkas(std::ostream& err, std::string_view option, std::span<const double> pks) {
    const std::string list = std::string(option) + " " + listText(pks);
    if (!std::is_sorted(pks.begin(), pks.end())) {
        warn(err, list + ": the pKa values are not in ascending order, pKa1 the most acidic" +
                      std::string(separatorNote));
    }
    std::vector<double> unusual;
    for (double pK : pks) {
        if ((pK < usualPkaLow || pK > usualPkaHigh) &&
            std::find(unusual.begin(), unusual.end(), pK) == unusual.end()) {
            unusual.push_back(pK);
        }
    }
    if (!unusual.empty()) {
        warn(err, list + ": " + listText(unusual) + (unusual.size() == 1 ? " lies" : " lie") +
                      " outside the usual " + shortestText(usualPkaLow) + " ... " +
                      shortestText(usualPkaHigh) + std::string(separatorNote));
    }
}

} // namespace corvane::cli
