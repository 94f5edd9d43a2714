// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"

#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <stdexcept>

namespace corvane {
namespace {

TEST(DescribeFailure, GivesKindMessageAndEveryCause) {
    try {
        try {
            try {
                throw Failure(FailureKind::Conversion, "could not convert \"x\"");
            } catch (...) {
                std::throw_with_nested(Failure(FailureKind::Value, "Not a float"));
            }
        } catch (...) {
            std::throw_with_nested(std::runtime_error("request failed"));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(describeFailure(e), "unexpected error: request failed\n"
                                      "  caused by value error: Not a float\n"
                                      "  caused by conversion error: could not convert \"x\"");
    }
}

TEST(DescribeCurrentException, NamesMemoryExhaustionAndUnknownThrows) {
    try {
        throw std::bad_alloc();
    } catch (...) {
        EXPECT_EQ(describeCurrentException().rfind("out of memory: ", 0), 0u);
    }
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(describeCurrentException(), "unexpected error: an exception of unknown type");
    }
}

TEST(ReportingFailures, WritesTheReportAndKeepsWhatTheHandlerDid) {
    std::ostringstream errors;
    int changed = 0;
    EXPECT_FALSE(reportingFailures(errors, [&] {
        changed = 1;
        throw Failure(FailureKind::DivisionByZero, "the pH step is zero");
    }));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(errors.str(), "division by zero: the pH step is zero\n");

    errors.str("");
    EXPECT_TRUE(reportingFailures(errors, [&] { changed = 2; }));
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(errors.str(), "");
}

} // namespace
} // namespace corvane
