// SPDX-License-Identifier: GPL-3.0-or-later
// Round ticks that their labels have room for: a chart made short or narrow holds fewer
// ticks, so Qt Charts never has to draw a label as "…".
#include "desktop/axis_view.h"
#include "two_axis_chart.h"

#include <QFontMetricsF>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::TwoAxisChart;

// The labels on the axis: its range's ticks at its interval, anchored at 0.
int labelsShown(const QValueAxis& axis) {
    const double first = std::ceil(axis.min() / axis.tickInterval() - 1e-9);
    const double last = std::floor(axis.max() / axis.tickInterval() + 1e-9);
    return static_cast<int>(last - first) + 1;
}

struct WindowSize {
    int width;
    int height;
};

class AxisViewFit : public ::testing::TestWithParam<WindowSize> {};

TEST_P(AxisViewFit, EveryLabelHasRoomAndThereAreAtLeastTwo) {
    TwoAxisChart chart;
    keepTicksRound(chart.x());
    keepTicksRound(chart.left());
    ASSERT_TRUE(showRange(chart.x(), 0, 14));
    ASSERT_TRUE(showRange(chart.left(), -0.55, 0.55));
    chart.window().resize(GetParam().width, GetParam().height);
    QTest::qWait(50);
    const QRectF area = chart.chart().plotArea();
    ASSERT_FALSE(area.isEmpty());

    // A vertical label is a line of text high; a horizontal one at least two digits wide.
    const QFontMetricsF vertical(chart.left().labelsFont());
    EXPECT_GE(labelsShown(chart.left()), 2);
    EXPECT_LE(labelsShown(chart.left()) * vertical.height(), area.height());
    const QFontMetricsF horizontal(chart.x().labelsFont());
    EXPECT_GE(labelsShown(chart.x()), 2);
    EXPECT_LE(labelsShown(chart.x()) * horizontal.horizontalAdvance(QStringLiteral("00")),
              area.width());
}

// The default chart, a short strip like the residuals under a titration curve, and a narrow
// one like the small charts beside each other.
INSTANTIATE_TEST_SUITE_P(Sizes, AxisViewFit,
                         ::testing::Values(WindowSize{640, 480}, WindowSize{640, 170},
                                           WindowSize{230, 480}));

} // namespace
} // namespace corvane
