// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether typed pKa values look like what was meant. Values outside the usual range, or out
// of ascending order, are computed as given; but they are most often a decimal comma read as
// the list separator ("4,76" is 4 and 76: a second "equivalence" appears), so every place
// that reads a pKa list says so in the same words.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The usual range of pKa values in water.
inline constexpr double usualPkaLow = -2;
inline constexpr double usualPkaHigh = 16;

// What the reader should check, after a note on unusual values.
inline constexpr std::string_view pkaSeparatorHint =
    "the list separator is a comma and the decimal mark a point; computed as given";

// Returns: one note per finding, none for a plausible list: "the pKa values are not in
// ascending order, pKa1 the most acidic" when they are not, and "76.0 lies outside the usual
// -2.0 ... 16.0" (or "76.0,-5.0 lie outside ...", each value once) for values outside usualPkaLow
// ... usualPkaHigh. NaN is neither in order nor in the range.
std::vector<std::string> unusualPkaNotes(std::span<const double> pks);

} // namespace corvane
