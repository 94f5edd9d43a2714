// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Warnings on the standard error stream: the result stands, but the reader should know
// something about it or about the input it came from.

#include <iosfwd>
#include <span>
#include <string_view>

namespace corvane::cli {

// "corvane-calc: warning: MESSAGE" on its own line.
void warn(std::ostream& err, std::string_view message);

// The usual range of pKa values in water; values outside it are computed as given.
inline constexpr double usualPkaLow = -2;
inline constexpr double usualPkaHigh = 16;

// Warns when `pks`, read from `option`, is not in ascending order or holds a value outside
// usualPkaLow ... usualPkaHigh: most likely a decimal comma read as a list separator
// ("4,76" is 4 and 76).
void warnOfUnusualPkas(std::ostream& err, std::string_view option, std::span<const double> pks);

} // namespace corvane::cli
