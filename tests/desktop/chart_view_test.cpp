// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/chart_view.h"
#include "pointer_events.h"
#include "two_axis_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace corvane {
namespace {

using namespace corvane::test;
using testing::TwoAxisChart;

// Where a gesture leaves every value axis, as fractions of the axis's old range measured
// from its old minimum: the new range is [min + low * span, min + high * span]. The plot
// area maps linearly onto each axis's range (x from the left edge, y from the bottom edge),
// so a gesture given in fractions of the plot area moves every axis by the same fractions.
struct Expected {
    double low;
    double high;
};

struct GestureCase {
    const char* name;
    std::function<void(TwoAxisChart&)> gesture;
    Expected horizontal;
    Expected vertical;
};

const std::vector<GestureCase> gestureCases{
    // One wheel notch shows 80 % of the range and keeps the value under the pointer: at
    // 0.25 from the left, x keeps min + 0.25 span, so the new low is 0.25 - 0.8 * 0.25.
    // At 0.6 from the top the pointer is 0.4 from the bottom: low 0.4 - 0.8 * 0.4.
    {"wheel forward",
     [](TwoAxisChart& c) { wheel(c.viewport(), c.at(0.25, 0.6), QPoint(0, 120)); },
     {0.05, 0.85},
     {0.08, 0.88}},
    // Backwards one notch shows 125 %: low 0.5 - 1.25 * 0.5 = -0.125 in both directions.
    {"wheel backward",
     [](TwoAxisChart& c) { wheel(c.viewport(), c.at(0.5, 0.5), QPoint(0, -120)); },
     {-0.125, 1.125},
     {-0.125, 1.125}},
    // Dragging the content right by a tenth of the plot width shows a tenth further left;
    // dragging it down by a fifth of the height shows a fifth higher.
    {"pan",
     [](TwoAxisChart& c) {
         c.view().setTool(ChartView::Tool::Pan);
         drag(c.viewport(), c.at(0.4, 0.4), c.at(0.5, 0.6));
     },
     {-0.1, 0.9},
     {0.2, 1.2}},
    // The rectangle from (0.2, 0.1) to (0.7, 0.5) of the plot area: x 0.2 ... 0.7, y from
    // 1 - 0.5 to 1 - 0.1 measured from the bottom.
    {"zoom rectangle",
     [](TwoAxisChart& c) {
         c.view().setTool(ChartView::Tool::Zoom);
         drag(c.viewport(), c.at(0.2, 0.1), c.at(0.7, 0.5));
     },
     {0.2, 0.7},
     {0.5, 0.9}},
};

TEST(ChartViewAxes, EveryGestureMovesEveryValueAxisOverItsOwnRange) {
    for (const GestureCase& c : gestureCases) {
        SCOPED_TRACE(c.name);
        TwoAxisChart chart;
        struct Before {
            QValueAxis* axis;
            double min;
            double span;
            double pixels; // the plot area's size along the axis
            Expected expected;
        };
        const QRectF plot = chart.chart().plotArea();
        const std::vector<Before> axes{
            {&chart.x(), 0, 10, plot.width(), c.horizontal},
            {&chart.left(), 0, 1, plot.height(), c.vertical},
            {&chart.right(), -50, 100, plot.height(), c.vertical},
        };
        c.gesture(chart);
        for (const Before& axis : axes) {
            // A zoom rectangle lands on whole pixels (half a pixel at each corner) and, being
            // a QRect, reaches one pixel past its far corner: allow two pixels of the old range.
            const double tolerance = 2 * axis.span / axis.pixels;
            EXPECT_NEAR(axis.axis->min(), axis.min + axis.expected.low * axis.span, tolerance)
                << axis.axis->alignment();
            EXPECT_NEAR(axis.axis->max(), axis.min + axis.expected.high * axis.span, tolerance)
                << axis.axis->alignment();
        }
    }
}

TEST(ChartViewAxes, OneAxisRefusingItsRangeLeavesEveryAxisAsItWas) {
    TwoAxisChart chart;
    // A notch backwards would give the right axis 1.25 x 9e5, past the largest span (1e6).
    chart.right().setRange(-4.5e5, 4.5e5);
    wheel(chart.viewport(), chart.at(0.5, 0.5), QPoint(0, -120));
    EXPECT_EQ(chart.x().min(), 0.0);
    EXPECT_EQ(chart.x().max(), 10.0);
    EXPECT_EQ(chart.left().min(), 0.0);
    EXPECT_EQ(chart.left().max(), 1.0);
    EXPECT_EQ(chart.right().min(), -4.5e5);
    EXPECT_EQ(chart.right().max(), 4.5e5);
}

TEST(ChartViewAxes, ValueAtReadsTheLeftAndBottomAxesWhateverTheirOrder) {
    QChart* chart = new QChart;
    ChartView view(chart); // owns the chart
    // The right axis is added first, so it heads the chart's list of vertical axes.
    auto* right = new QValueAxis;
    right->setRange(100, 200);
    chart->addAxis(right, Qt::AlignRight);
    auto* x = new QValueAxis;
    x->setRange(0, 10);
    chart->addAxis(x, Qt::AlignBottom);
    auto* left = new QValueAxis;
    left->setRange(0, 1);
    chart->addAxis(left, Qt::AlignLeft);
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.primaryAxis(Qt::Vertical), left);
    EXPECT_EQ(view.primaryAxis(Qt::Horizontal), x);

    // A quarter from the left and a quarter from the top: x 2.5, left y 0.75.
    const QRectF plot = chart->plotArea();
    const QPointF value =
        view.valueAt({plot.left() + plot.width() / 4, plot.top() + plot.height() / 4});
    EXPECT_NEAR(value.x(), 2.5, 1e-9);
    EXPECT_NEAR(value.y(), 0.75, 1e-9);

    // With the left axis gone the right one is all there is.
    chart->removeAxis(left);
    const std::unique_ptr<QValueAxis> removed(left); // removeAxis hands it back
    EXPECT_EQ(view.primaryAxis(Qt::Vertical), right);
}

} // namespace
} // namespace corvane
