// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checked_output.h"

#include "model/failure.h"

#include <ostream>

namespace corvane::cli {

namespace {

void check(const std::ostream& out) {
    if (!out) {
        throw Failure(FailureKind::File, "the results could not be written to the output");
    }
}

} // namespace

void CheckedOutput::write(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    check(out_);
}

void CheckedOutput::flush() {
    out_.flush();
    check(out_);
}

} // namespace corvane::cli
