// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every failure Corvane reports is a Failure: a kind that says what went wrong and a
// message for the person reading the report. Causes travel as nested exceptions
// (std::throw_with_nested), so a report can name the text that could not be read.

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

enum class FailureKind {
    Value,          // a form text that should hold a number does not ("Not a float")
    Conversion,     // the text itself could not be read as a number
    Index,          // a species index above the number of pKa values
    Range,          // a constant beyond the range of a double
    DivisionByZero, // a zero step between distinct ends
    Length,         // a pH grid whose length is not a number or too large
    EmptyGrid,      // a results block asked of no rows
    OutOfMemory,    // rows that do not fit in memory
    File,           // saving or exporting a file
    Data,           // a measured data file with a line that cannot be read
    Fit,            // a fit the data cannot support, or one that did not converge
    Convergence,    // an equilibrium the solver could not bring to its balances
};

std::string_view kindName(FailureKind kind);

class Failure : public std::runtime_error {
public:
    Failure(FailureKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}

    FailureKind kind() const noexcept { return kind_; }
    std::string message() const { return what(); }

private:
    FailureKind kind_;
};

// The report written to the standard error stream: "<kind>: <message>" on the first line,
// then one "  caused by <kind>: <message>" line per nested cause, innermost last.
std::string describeFailure(const std::exception& failure);

// Same, for whatever is in flight inside a catch block (also handles non-std exceptions).
std::string describeCurrentException();

// The event-loop boundary: runs `handler`; if it fails, writes the report of the failure
// to `errors` and returns false, so the loop goes on. Whatever the handler changed before
// it failed stays changed.
template <typename Handler> bool reportingFailures(std::ostream& errors, Handler&& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        errors << describeCurrentException() << std::endl;
        return false;
    }
}

} // namespace corvane
