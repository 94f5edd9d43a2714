// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program as a user's shell would: a separate process with its own standard output and
// error, read back whole, and its exit code.

#include <string>
#include <vector>

namespace corvane::testing {

struct ProcessRun {
    int exitCode = -1; // the exit status; 128 + signal when a signal ended it
    std::string out;
    std::string err;
};

struct ProcessSetup {
    std::string outputPath;                  // when not empty, the standard output goes there
    std::vector<std::string> unsetVariables; // taken out of the child's environment
};

// `program` is a path; `args` are the words after its name. Standard input is /dev/null.
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& args,
                      const ProcessSetup& setup = {});

} // namespace corvane::testing
