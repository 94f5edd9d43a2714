// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-calc: the calculator's words from the command line, its results on the standard
// output and its reports on the standard error stream.

#include "cli/calculator.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The results are written in large blocks; C stdio need not see them.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int code = corvane::cli::runCalculator(args, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
