// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator_process.h"

namespace corvane::testing {

CalculatorRun runCalculatorProcess(const std::vector<std::string>& args) {
    return runProcess(CORVANE_CALC, args);
}

CalculatorRun runCalculatorProcessInto(const std::vector<std::string>& args,
                                       const std::string& outputPath) {
    return runProcess(CORVANE_CALC, args, ProcessSetup{outputPath, {}});
}

} // namespace corvane::testing
