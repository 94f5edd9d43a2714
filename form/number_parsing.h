// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a form text as a number, the same way for every field and whatever the process
// locale: white space around the number, an optional sign, digits with an optional point,
// an optional exponent, or the words inf, infinity and nan in any letter case. Empty and
// blank texts, decimal commas, hexadecimal forms and trailing junk are refused.

#include <string_view>

namespace corvane {

// The correctly rounded double; magnitudes beyond the double range read as infinity and
// those below it as zero, each with its sign. Fails with FailureKind::Conversion, naming
// the text.
double parseNumber(std::string_view text);

} // namespace corvane
