// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the values of options: numbers with the program's one number reader, whatever the
// process locale. A text that cannot be read is a UsageError naming the option and the text.

#include "model/limits.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane::cli {

double numberArgument(std::string_view option, std::string_view text);

// Comma-separated pKa values ("2.15,7.2,12.35"), at most maxPkas; the empty text is none.
std::vector<double> pkaArgument(std::string_view option, std::string_view text);

// A whole number of 0 or more in decimal digits ("501").
std::size_t countArgument(std::string_view option, std::string_view text);

} // namespace corvane::cli
