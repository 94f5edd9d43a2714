// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a results block must look like for a request of `pks` over `grid`, checked from the
// text alone: the header, one row per grid point with its pH rounded to hundredths, and one
// fraction column per species whose numbers lie in [0, 1]. Where no term of the textbook
// sum 1 + beta_1 h + ... + beta_n h^n can leave the double range, the printed fractions of a
// row must also add up to one within the rounding of their four digits. (Beyond that range
// the literal arithmetic gives zeros and NaN by design.)

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace corvane::fuzzing {

// Empty when the block is well formed; otherwise what is wrong with it, and where.
std::string resultsBlockProblem(std::string_view block, std::span<const double> pks,
                                std::span<const double> grid);

} // namespace corvane::fuzzing
