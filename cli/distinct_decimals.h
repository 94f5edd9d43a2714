// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Columns of numbers printed with as many decimals as they need for distinct values to stay
// distinct in text: a grid of 0.00005 mL steps prints 0.00005, not 0.0001 twice.

#include <span>
#include <string>

namespace corvane::cli {

// The most decimals a fixed column takes; values closer than this need their shortest form.
inline constexpr int mostDecimals = 15;

// The fewest decimals, at least `fewest`, with which every two distinct finite values of
// `values` print differently: values a gap g apart differ by at least 1 in their last digit
// once 10^-decimals <= g (checked by printing the closest pairs). -1 when that takes more
// than mostDecimals.
int decimalsToTellApart(std::span<const double> values, int fewest);

// `value` with `decimals` digits after the point, or in its shortest round-trip form for -1.
std::string columnText(double value, int decimals);

} // namespace corvane::cli
