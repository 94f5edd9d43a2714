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

// Warns of every note unusualPkaNotes (model/pka_plausibility.h) makes on `pks`, read from
// `option`: "--pka 4,76: 76 lies outside the usual -2 ... 16 (the list separator ...)".
void warnOfUnusualPkas(std::ostream& err, std::string_view option, std::span<const double> pks);

} // namespace corvane::cli
