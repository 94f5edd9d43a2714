// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of substances.csv as they were when the program was built.

#include <string_view>

namespace corvane {

std::string_view embeddedSubstancesCsv();

} // namespace corvane
