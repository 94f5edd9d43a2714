// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_values.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::fuzzing {

namespace {

using limits = std::numeric_limits<double>;

// Values where arithmetic changes behaviour: signed zeros, the ends of the double range,
// the non-finite ones.
constexpr std::array<double, 12> edges{0.0,
                                       -0.0,
                                       1.0,
                                       -1.0,
                                       limits::min(),
                                       limits::denorm_min(),
                                       limits::max(),
                                       -limits::max(),
                                       limits::epsilon(),
                                       limits::infinity(),
                                       -limits::infinity(),
                                       limits::quiet_NaN()};

double edgeOrAny(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) {
        return input.PickValueInArray(edges);
    }
    return std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
}

// Three in four values come from the plausible range.
bool wantsPlausible(FuzzedDataProvider& input) {
    return input.ConsumeIntegralInRange<int>(0, 3) != 0;
}

} // namespace

double plausibleOrAny(FuzzedDataProvider& input, double low, double high) {
    if (wantsPlausible(input)) {
        return input.ConsumeFloatingPointInRange(low, high);
    }
    return edgeOrAny(input);
}

double magnitudeOrAny(FuzzedDataProvider& input, double lowExponent, double highExponent) {
    if (wantsPlausible(input)) {
        return std::pow(10.0, input.ConsumeFloatingPointInRange(lowExponent, highExponent));
    }
    return edgeOrAny(input);
}

} // namespace corvane::fuzzing
