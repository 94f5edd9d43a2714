// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Redirects std::cerr into a string for the life of the object, so that the failure
// reports the event-loop boundary writes can be read back.

#include <iostream>
#include <sstream>
#include <string>

namespace corvane::testing {

class CapturedErrors {
public:
    CapturedErrors() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

    std::string text() const { return captured_.str(); }
    void clear() { captured_.str({}); }

private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

} // namespace corvane::testing
