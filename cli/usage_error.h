// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command line the calculator cannot act on: an unknown option, a missing value, a text
// where a number belongs. Reported with exit code 2, apart from the Failure of a computation
// (exit code 1) that a well-formed command line may still meet.

#include <stdexcept>
#include <string>

namespace corvane::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace corvane::cli
