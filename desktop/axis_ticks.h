// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Round tick spacing for a value axis, so the labels stay readable at any zoom.

namespace corvane {

struct TickSpacing {
    double interval; // 1, 2 or 5 times a power of ten
    int decimals;    // digits after the point that show the interval exactly
};

// The smallest round interval that puts at most `maxTicks` ticks on [min, max]. A range
// that is empty, reversed or not finite gets an interval of 1.
TickSpacing tickSpacing(double min, double max, int maxTicks);

} // namespace corvane
