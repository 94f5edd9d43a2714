// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace corvane {

TickSpacing tickSpacing(double min, double max, int maxTicks) {
    const double span = max - min;
    if (!std::isfinite(span) || span <= 0.0 || maxTicks < 2) {
        return {1.0, 0};
    }
    const double raw = span / (maxTicks - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double interval = 10.0 * magnitude;
    for (double step : {1.0, 2.0, 5.0}) {
        if (step * magnitude >= raw * (1.0 - 1e-9)) {
            interval = step * magnitude;
            break;
        }
    }
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(interval) + 1e-9)));
    return {interval, decimals};
}

} // namespace corvane
