// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line calculator, callable in-process: `args` are the words after the program
// name ("fractions", "--pka", "4.76", ...). Results go to `out`, reports to `err`, and the
// return value is the exit code: 0 success, 1 a failed computation (reported as
// describeFailure does), 2 a usage error. It never exits the process, never reads standard
// input, and takes any strings.

#include <iosfwd>
#include <span>
#include <string>

namespace corvane::cli {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

int runCalculator(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace corvane::cli
