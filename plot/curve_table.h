// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers a distribution window plots, as a text table: a "pH" column, then one column
// per curve in drawing order headed by its label (repeated labels stay, one column each).
// Every number is its shortest round-trip text (number_text.h), so it reads back exactly.

#include <span>
#include <string>
#include <vector>

namespace corvane {

struct CurveData {
    std::string label;
    std::vector<double> pHs;
    std::vector<double> values; // one per pH, in the same order
};

// One line per distinct pH of all the curves (none may be NaN), in increasing order, each
// ended by "\n"; a curve with no value at a row's pH leaves its cell empty. A field that
// holds the separator, a double quote or a line break is put in double quotes, its quotes
// doubled.
std::string curveTable(std::span<const CurveData> curves, char separator);

} // namespace corvane
