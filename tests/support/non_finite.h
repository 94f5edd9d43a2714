// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values a test feeds in to check that a non-finite input is refused or shown as such.
// One definition for every suite, so that sources compiled together as one file (a unity
// build) do not each define their own.

#include <limits>

namespace corvane::test {

inline constexpr double inf = std::numeric_limits<double>::infinity();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

} // namespace corvane::test
