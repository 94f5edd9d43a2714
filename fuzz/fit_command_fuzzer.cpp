// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's `fit` and `endpoints` on any data file and any options, in-process. The
// input holds the file's text, then a line "----", then the words after the subcommand
// ("fit" or "endpoints" first), one per line; the file's path is put in as the first file.
// Whatever the input, the calculator must return 0, 1 or 2 with a report when it fails,
// never throw, crash or hang.
//
// Inputs that name anything on the file system (a FIFO or a terminal would block a read)
// or ask for a great many evaluations of the model are skipped: they repeat known paths at a
// far higher cost.

#include "cli/calculator.h"
#include "capped_stream.h"
#include "command_words.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t outputLimit = 256 * 1024;
constexpr long mostEvaluationsTried = 200;

bool tooCostly(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::error_code error;
        if (!words[i].empty() && std::filesystem::exists(words[i], error)) {
            return true;
        }
        if (words[i].starts_with("--max-evaluations")) {
            const std::string value = words[i].find('=') != std::string::npos
                                          ? words[i].substr(words[i].find('=') + 1)
                                          : (i + 1 < words.size() ? words[i + 1] : "");
            if (value.size() > 3 || std::atol(value.c_str()) > mostEvaluationsTried) {
                return true;
            }
        }
    }
    return false;
}

// A file of the run's own, removed when the run ends.
class ScratchFile {
public:
    ScratchFile() {
        char name[] = "/tmp/corvane-fit-fuzz-XXXXXX";
        const int descriptor = mkstemp(name);
        if (descriptor < 0) {
            std::abort();
        }
        close(descriptor);
        path_ = name;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

[[noreturn]] void fault(const std::string& what, const std::string& err) {
    std::fprintf(stderr, "fit command: %s\nits report: %s\n", what.c_str(), err.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t divider = input.find("\n----\n");
    if (divider == std::string_view::npos) {
        return -1;
    }
    std::vector<std::string> words = corvane::fuzzing::wordsOf(input.substr(divider + 6));
    if (words.empty() || (words.front() != "fit" && words.front() != "endpoints") ||
        tooCostly(words)) {
        return -1;
    }
    static const ScratchFile file;
    {
        std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(divider + 1));
    }
    words.insert(words.begin() + 1, file.path());

    corvane::fuzzing::CappedBuffer outBuffer(outputLimit);
    std::ostream out(&outBuffer);
    std::ostringstream err;
    const int code = corvane::cli::runCalculator(words, out, err);
    const std::string report = err.str();
    switch (code) {
    case corvane::cli::exitSuccess:
        if (outBuffer.refused() || !report.empty()) {
            fault("succeeded with its output cut off or with a report", report);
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
