// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Locale-free text forms of the numbers Corvane shows. They never depend on the process
// locale (Qt sets it from the environment at start-up), so a German desktop still prints
// 4.76 and 5.000E-01.

#include <string>

namespace corvane {

// Shortest decimal that reads back as exactly `value`: positional with at least one digit
// after the point for 1e-4 <= |value| < 1e16 (4.76, 10.0, -0.0), exponent form otherwise
// (1e+16, 1e-05); inf, -inf and nan for the non-finite values.
std::string shortestText(double value);
void appendShortestText(std::string& out, double value);

// `value` to `digits` significant digits, exponent form only when it is very large or small
// (24.65337, 1.3e-05); non-finite values as shortestText writes them.
std::string significantText(double value, int digits);

// The pH column: pH x 100 rounded to an integer (ties to even), divided by 100, then
// printed as shortestText. 2.675 prints as 2.68 because 2.675 x 100 is exactly 267.5.
double roundedPh(double ph);
std::string phText(double ph);
void appendPhText(std::string& out, double ph);

// A fraction column: three digits after the point, upper-case exponent with a sign and at
// least two digits (5.000E-01), exact ties to even; INF, -INF and NAN (never -NAN).
std::string fractionText(double fraction);
void appendFractionText(std::string& out, double fraction);

} // namespace corvane
