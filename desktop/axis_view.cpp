// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/axis_view.h"

#include "desktop/axis_ticks.h"

#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr int maxTicksPerAxis = 8;
// Past this many decimals "0.000000100" says less than "1e-07".
constexpr int mostFixedDecimals = 6;

void setSpacing(QValueAxis& axis, const TickSpacing& spacing) {
    axis.setTickInterval(spacing.interval);
    axis.setLabelFormat(spacing.decimals > mostFixedDecimals
                            ? QStringLiteral("%.3g")
                            : QStringLiteral("%.%1f").arg(spacing.decimals));
}

} // namespace

bool canShowRange(double min, double max) {
    const double span = max - min;
    const double magnitude = std::max(std::abs(min), std::abs(max));
    return std::isfinite(min) && std::isfinite(max) && span >= smallestMagnitude &&
           span >= smallestSpan * magnitude && span <= largestSpan;
}

bool showRange(QValueAxis& axis, double min, double max) {
    if (!canShowRange(min, max)) {
        return false;
    }
    const TickSpacing spacing = tickSpacing(min, max, maxTicksPerAxis);
    if (spacing.interval >= axis.tickInterval()) {
        setSpacing(axis, spacing); // zooming out: the old range takes the coarser ticks
        axis.setRange(min, max);
    } else {
        axis.setRange(min, max); // zooming in: the new range takes the old, coarser ticks
        setSpacing(axis, spacing);
    }
    return true;
}

void keepTicksRound(QValueAxis& axis) {
    setSpacing(axis, tickSpacing(axis.min(), axis.max(), maxTicksPerAxis));
    axis.setTickAnchor(0.0);
    axis.setTickType(QValueAxis::TicksDynamic);
    QObject::connect(&axis, &QValueAxis::rangeChanged, &axis, [&axis](qreal min, qreal max) {
        setSpacing(axis, tickSpacing(min, max, maxTicksPerAxis));
    });
}

} // namespace corvane
