// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs corvane-calc as a user's shell would: a separate process with its own standard output
// and error, read back whole, and its exit code.

#include "spawned_process.h"

#include <string>
#include <vector>

namespace corvane::testing {

using CalculatorRun = ProcessRun;

// `args` are the words after the program name. Standard input is /dev/null.
CalculatorRun runCalculatorProcess(const std::vector<std::string>& args);

// Same, with the standard output sent to the file `outputPath` instead (out stays empty).
CalculatorRun runCalculatorProcessInto(const std::vector<std::string>& args,
                                       const std::string& outputPath);

} // namespace corvane::testing
