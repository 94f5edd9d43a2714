// SPDX-License-Identifier: GPL-3.0-or-later
// Any command line through the calculator, in-process. The input is the argument list, one
// argument per line. Whatever the words, the calculator must return 0, 1 or 2 with the
// a report when it fails, never throw, and never call a run a success when its output was cut off.
//
// The output stream takes a limited amount: a request for billions of rows is stopped by the
// first refused write, which the calculator must report as a failure and stop computing.

#include "cli/calculator.h"
#include "capped_stream.h"
#include "command_words.h"
#include "model/failure.h"
#include "form/number_parsing.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A few chunks of rows; a whole 0-14 range by 0.01 at six pKa values fits.
constexpr std::size_t outputLimit = 256 * 1024;

// Each thread takes up to two chunks of rows before the refusal reaches them.
constexpr unsigned largestThreadsTried = 4;

// A titration solves the balance at every volume before it writes anything, so the output
// limit does not bound it; a few hundred volumes show every shape a curve takes.
constexpr double mostVolumesTried = 600;

// Every value given to `option`, as the next word or after '='.
std::vector<std::string_view> valuesOf(const std::vector<std::string>& args,
                                       std::string_view option) {
    std::vector<std::string_view> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        if (word == option && i + 1 < args.size()) {
            values.emplace_back(args[i + 1]);
        } else if (word.starts_with(option) && word.size() > option.size() &&
                   word[option.size()] == '=') {
            values.push_back(word.substr(option.size() + 1));
        }
    }
    return values;
}

// The value as the calculator reads a number; NaN when it cannot (the run then fails early).
double numberOrNaN(std::string_view text) {
    try {
        return corvane::parseNumber(text);
    } catch (const corvane::Failure&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// Requests that would only repeat known paths at a far higher cost: many threads, or a
// titration over many volumes, or a fit over many evaluations.
bool tooCostly(const std::vector<std::string>& args) {
    // `fit` and `endpoints` read files: one that names a FIFO or a terminal would block, and
    // the fit_command target searches those subcommands with files of its own.
    for (const std::string& word : args) {
        std::error_code error;
        if (!word.empty() && std::filesystem::exists(word, error)) {
            return true;
        }
    }
    for (std::string_view evaluations : valuesOf(args, "--max-evaluations")) {
        if (evaluations.size() > 3) {
            return true;
        }
    }
    for (std::string_view threads : valuesOf(args, "--threads")) {
        // Any text other than one small digit might be read as a large count.
        if (threads.size() != 1 || threads[0] < '0' ||
            static_cast<unsigned>(threads[0] - '0') > largestThreadsTried) {
            return true;
        }
    }
    for (std::string_view points : valuesOf(args, "--points")) {
        if (numberOrNaN(points) > mostVolumesTried) {
            return true;
        }
    }
    for (std::string_view to : valuesOf(args, "--to")) {
        for (std::string_view step : valuesOf(args, "--step")) {
            if (numberOrNaN(to) / numberOrNaN(step) > mostVolumesTried) {
                return true;
            }
        }
    }
    return false;
}

// A success may warn (a pKa list out of the usual order, Davies beyond its range) or note
// something on the standard error stream, each on a line of its own; anything else there
// would be a failure reported as a success.
bool onlyWarnings(std::string_view report) {
    while (!report.empty()) {
        const auto end = report.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view line = report.substr(0, end);
        if (!line.starts_with("corvane-calc: warning: ") &&
            !line.starts_with("corvane-calc: note: ")) {
            return false;
        }
        report.remove_prefix(end + 1);
    }
    return true;
}

[[noreturn]] void fault(const std::string& what, const std::string& err) {
    std::fprintf(stderr, "calculator: %s\nits report: %s\n", what.c_str(), err.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args =
        corvane::fuzzing::wordsOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (tooCostly(args)) {
        return -1;
    }

    corvane::fuzzing::CappedBuffer outBuffer(outputLimit);
    std::ostream out(&outBuffer);
    std::ostringstream err;
    const int code = corvane::cli::runCalculator(args, out, err);
    const std::string report = err.str();

    switch (code) {
    case corvane::cli::exitSuccess:
        if (outBuffer.refused()) {
            fault("succeeded though its output was cut off", report);
        }
        if (!onlyWarnings(report)) {
            fault("succeeded with a report other than warnings and notes", report);
        }
        break;
    case corvane::cli::exitFailure:
    case corvane::cli::exitUsage:
        if (report.empty() || report.back() != '\n') {
            fault("failed without a report line", report);
        }
        break;
    default:
        fault("exit code " + std::to_string(code), report);
    }
    return 0;
}
