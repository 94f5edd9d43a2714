// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing results to a stream that may refuse them (a full disk, a closed pipe): a refusal is
// a failure of the command, never a success with part of the output missing.

#include <iosfwd>
#include <string_view>

namespace corvane::cli {

class CheckedOutput {
public:
    explicit CheckedOutput(std::ostream& out) : out_(out) {}

    // Both fail with FailureKind::File once the stream has refused anything.
    void write(std::string_view text);
    void flush();

private:
    std::ostream& out_;
};

} // namespace corvane::cli
