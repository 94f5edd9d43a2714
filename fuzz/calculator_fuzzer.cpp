// Any command line through the calculator, in-process. The input is the argument list, one
// argument per line. Whatever the words, the calculator must return 0, 1 or 2 with the
// a report when it fails, never throw, and never call a run a success when its output was cut off.
//
// The output stream takes a limited amount: a request for billions of rows is stopped by the
// first refused write, which the calculator must report as a failure and stop computing.

#include "calculator.h"
#include "capped_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A few chunks of rows; a whole 0-14 range by 0.01 at six pKa values fits.
constexpr std::size_t outputLimit = 256 * 1024;

// Each thread takes up to two chunks of rows before the refusal reaches them.
constexpr unsigned largestThreadsTried = 4;

std::vector<std::string> argumentsFrom(std::string_view input) {
    std::vector<std::string> args;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        args.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    return args;
}

// A run on many threads only repeats the ordered hand-over at a higher cost.
bool asksForManyThreads(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view value;
        if (args[i] == "--threads" && i + 1 < args.size()) {
            value = args[i + 1];
        } else if (args[i].starts_with("--threads=")) {
            value = std::string_view(args[i]).substr(10);
        } else {
            continue;
        }
        // Any text other than a small decimal might be read as a large count.
        if (value.size() != 1 || value[0] < '0' ||
            static_cast<unsigned>(value[0] - '0') > largestThreadsTried) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void fault(const std::string& what, const std::string& err) {
    std::fprintf(stderr, "calculator: %s\nits report: %s\n", what.c_str(), err.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args =
        argumentsFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    if (asksForManyThreads(args)) {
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
        if (!report.empty()) {
            fault("succeeded with a report", report);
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
