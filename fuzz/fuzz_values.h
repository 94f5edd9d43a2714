// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers drawn from fuzz input for the chemistry targets: mostly from the range a chemist
// types, sometimes any double at all (NaN, infinities, subnormals, the extremes), so the
// fuzzer both reaches the solver's interior and tries its edges.

#include <fuzzer/FuzzedDataProvider.h>

namespace corvane::fuzzing {

// A value in [low, high], or any double.
double plausibleOrAny(FuzzedDataProvider& input, double low, double high);
// 10^e for e in [lowExponent, highExponent] (a concentration or volume), or any double.
double magnitudeOrAny(FuzzedDataProvider& input, double lowExponent, double highExponent);

} // namespace corvane::fuzzing
