// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CSV form the library's tables share: a header line that must match exactly, then one
// entry per line, fields separated by commas, a field quoted ("...", "" for a quote inside)
// when it holds a comma. Failures name the file and the line.

#include "model/failure.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class LineError {
public:
    LineError(std::string_view fileName, std::size_t lineNumber)
        : where_(std::string(fileName) + " line " + std::to_string(lineNumber) + ": ") {}

    [[noreturn]] void fail(FailureKind kind, const std::string& what) const {
        throw Failure(kind, where_ + what);
    }

private:
    std::string where_;
};

// `text` in double quotes, for messages.
std::string quoted(std::string_view text);

// Splits one line into its fields, undoing the quoting.
std::vector<std::string> splitFields(std::string_view line, const LineError& error);

// Checks the header and hands every other line (a "\r" before its "\n" removed) to `entry`.
// Fails with FailureKind::Value for an empty file, another header or an empty line.
void readCsvLines(std::string_view text, std::string_view fileName, std::string_view header,
                  const std::function<void(std::string_view line, const LineError& error)>& entry);

// The ';'-separated names of a field ("acetate;NaOAc"); none for an empty field. Fails with
// FailureKind::Value when one of them is empty.
std::vector<std::string> readNameList(std::string_view text, const LineError& error);

// A number read without the locale: finite, and nothing but the number in the field.
// Fails with FailureKind::Conversion, naming `what` and the text.
double readCsvNumber(std::string_view text, std::string_view what, const LineError& error);

} // namespace corvane
