// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/pka_plausibility.h"

#include "model/number_text.h"

#include <algorithm>

namespace corvane {

namespace {

std::string listText(std::span<const double> pks) {
    std::string text;
    for (double pK : pks) {
        text += text.empty() ? "" : ",";
        text += shortestText(pK);
    }
    return text;
}

// Both limits count as usual, and NaN fails both comparisons.
bool usual(double pK) {
    return pK >= usualPkaLow && pK <= usualPkaHigh;
}

} // namespace

std::vector<std::string> unusualPkaNotes(std::span<const double> pks) {
    std::vector<std::string> notes;
    // Equal neighbours count as sorted, so a repeated pKa raises no note here.
    if (!std::is_sorted(pks.begin(), pks.end())) {
        notes.emplace_back("the pKa values are not in ascending order, pKa1 the most acidic");
    }
    std::vector<double> unusual;
    for (double pK : pks) {
        // Keeps the first occurrence of a value, in input order: 3, 20, 20, -5 leaves 20 and -5,
        // which the note below joins with "lie", where a single value takes "lies".
        if (!usual(pK) && std::find(unusual.begin(), unusual.end(), pK) == unusual.end()) {
            unusual.push_back(pK);
        }
    }
    if (!unusual.empty()) {
        notes.push_back(listText(unusual) + (unusual.size() == 1 ? " lies" : " lie") +
                        " outside the usual " + shortestText(usualPkaLow) + " ... " +
                        shortestText(usualPkaHigh));
    }
    return notes;
}

} // namespace corvane
