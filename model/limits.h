// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How large an acid the program takes, wherever it is typed: the main window, the solution
// and titration window, the calculator and the acid library share these bounds.

#include <cstddef>

namespace corvane {

// The most pKa values one acid may have: the main window's six entry fields.
inline constexpr std::size_t maxPkas = 6;

// The charge of a fully protonated form may lie in -maxCharge ... +maxCharge.
inline constexpr int maxCharge = 6;

} // namespace corvane
