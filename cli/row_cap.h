// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The most rows a table command writes for a pH range: a step too fine for the range
// (--range 0 14 1e-12) would otherwise write without end, gigabytes a minute. A million rows
// is a pH grid of 1.4e-5 over 0 ... 14, finer than any meter reads.

#include "cli/usage_error.h"

#include <cstddef>
#include <string>

namespace corvane::cli {

inline constexpr std::size_t maxTableRows = 1'000'000;

// Fails with a UsageError naming the limit when `rows` exceeds it.
inline void checkTableRows(std::size_t rows) {
    if (rows > maxTableRows) {
        throw UsageError("--range: " + std::to_string(rows) + " rows asked for; at most " +
                         std::to_string(maxTableRows) +
                         " are written: choose a larger step or a narrower range");
    }
}

} // namespace corvane::cli
