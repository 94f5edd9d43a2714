// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"

#include <new>

namespace corvane {

std::string_view kindName(FailureKind kind) {
    switch (kind) {
    case FailureKind::Value:
        return "value error";
    case FailureKind::Conversion:
        return "conversion error";
    case FailureKind::Index:
        return "index error";
    case FailureKind::Range:
        return "range error";
    case FailureKind::DivisionByZero:
        return "division by zero";
    case FailureKind::Length:
        return "length error";
    case FailureKind::EmptyGrid:
        return "empty grid";
    case FailureKind::OutOfMemory:
        return "out of memory";
    case FailureKind::File:
        return "file error";
    case FailureKind::Data:
        return "data error";
    case FailureKind::Fit:
        return "fit error";
    case FailureKind::Convergence:
        return "convergence error";
    }
    return "error";
}

namespace {

std::string headline(const std::exception& e) {
    if (const auto* failure = dynamic_cast<const Failure*>(&e)) {
        return std::string(kindName(failure->kind())) + ": " + failure->what();
    }
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return std::string(kindName(FailureKind::OutOfMemory)) + ": " + e.what();
    }
    return std::string("unexpected error: ") + e.what();
}

void appendCauses(const std::exception& e, std::string& report) {
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& cause) {
        report += "\n  caused by " + headline(cause);
        appendCauses(cause, report);
    } catch (...) {
        report += "\n  caused by an unknown error";
    }
}

} // namespace

std::string describeFailure(const std::exception& failure) {
    std::string report = headline(failure);
    appendCauses(failure, report);
    return report;
}

std::string describeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return describeFailure(e);
    } catch (...) {
        return "unexpected error: an exception of unknown type";
    }
}

} // namespace corvane
