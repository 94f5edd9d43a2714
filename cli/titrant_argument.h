// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The titrant of `titrate` as the command line gives it: one or more --titrant words that
// together make one solution. Each word is
//
//   base@C             strong base (NaOH), mol/L
//   acid@C             strong acid (HCl), mol/L
//   PKAS@C[:CHARGE]    an acid component exactly as --acid takes it (library names too)
//
// so `base@0.1` is 0.1 M NaOH as before, `ammonium@0.1` is ammonia (NH4+ with no counter-ion,
// as --acid reads it), and `carbonic@0.05 base@0.1` is 0.05 M sodium carbonate.

#include "solution.h"

#include <span>
#include <string>

namespace corvane::cli {

// Fails with a UsageError naming --titrant for a word of another form or an unreadable
// number; the values themselves are checked by the chemistry.
Solution titrantArgument(std::span<const std::string> words);

} // namespace corvane::cli
