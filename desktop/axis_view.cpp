// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/axis_view.h"

#include "desktop/axis_ticks.h"

#include <QChart>
#include <QFontMetricsF>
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

// The chart an axis was added to (it takes the axis as a child), or none yet.
const QChart* chartOf(const QValueAxis& axis) {
    for (const QObject* parent = axis.parent(); parent != nullptr; parent = parent->parent()) {
        if (const auto* chart = qobject_cast<const QChart*>(parent)) {
            return chart;
        }
    }
    return nullptr;
}

// As many labels as have room along the plot area: a line of text and a fifth per label of
// a vertical axis, a label's width and a character per label of a horizontal one; at least
// two, and never more than maxTicksPerAxis.
int labelsThatFit(const QValueAxis& axis) {
    const QChart* chart = chartOf(axis);
    if (chart == nullptr || chart->plotArea().isEmpty()) {
        return maxTicksPerAxis;
    }
    const QFontMetricsF metrics(axis.labelsFont());
    const bool vertical = axis.orientation() == Qt::Vertical;
    const double room = vertical ? chart->plotArea().height() : chart->plotArea().width();
    const double perLabel =
        vertical ? 1.2 * metrics.height()
                 : metrics.horizontalAdvance(QStringLiteral("-00.0")) + metrics.averageCharWidth();
    return std::clamp(static_cast<int>(room / perLabel) + 1, 2, maxTicksPerAxis);
}

// The labels dynamic ticks anchored at 0 put on [min, max].
int labelsAlong(double min, double max, double interval) {
    return static_cast<int>(std::floor(max / interval + 1e-9) - std::ceil(min / interval - 1e-9)) +
           1;
}

// Where the room allows, the round spacing of maxTicksPerAxis; in less room the finest round
// interval whose labels fit (tickSpacing bounds the labels a range may hold, which at a few
// labels often leaves one: a residual axis of -0.55 ... 0.55 would show "0" alone).
TickSpacing spacingFor(const QValueAxis& axis, double min, double max) {
    const int fit = labelsThatFit(axis);
    if (fit >= maxTicksPerAxis) {
        return tickSpacing(min, max, maxTicksPerAxis);
    }
    for (int ticks = fit + 2; ticks > 2; --ticks) {
        const TickSpacing spacing = tickSpacing(min, max, ticks);
        if (labelsAlong(min, max, spacing.interval) <= fit) {
            return spacing;
        }
    }
    return tickSpacing(min, max, 2);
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
    const TickSpacing spacing = spacingFor(axis, min, max);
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
    setSpacing(axis, spacingFor(axis, axis.min(), axis.max()));
    axis.setTickAnchor(0.0);
    axis.setTickType(QValueAxis::TicksDynamic);
    QObject::connect(&axis, &QValueAxis::rangeChanged, &axis, [&axis](qreal min, qreal max) {
        setSpacing(axis, spacingFor(axis, min, max));
    });
    if (const QChart* chart = chartOf(axis)) {
        // A resize changes only how many ticks fit, never the range: one coarser or finer
        // interval over the same view.
        QObject::connect(chart, &QChart::plotAreaChanged, &axis,
                         [&axis] { setSpacing(axis, spacingFor(axis, axis.min(), axis.max())); });
    }
}

} // namespace corvane
