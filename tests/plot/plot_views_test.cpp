// SPDX-License-Identifier: GPL-3.0-or-later
// The opt-in views of a plot window: the log scale and the pKa lines, each switched on and
// off over windows whose curves were drawn more than once.

#include "desktop/chart_view.h"
#include "plot/plot_title.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"
#include "pointer_events.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace corvane::test;

// The window the plot command opens for `pks`, drawn `times` times.
PlotWindow& drawn(PlotWindows& plots, const std::vector<double>& pks, int times) {
    for (int i = 0; i < times; ++i) {
        plots.draw(pks);
    }
    PlotWindow* window = plots.find(plotTitle(pks));
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return *window;
}

QValueAxis& axis(PlotWindow& window, Qt::Orientation orientation) {
    return *qobject_cast<QValueAxis*>(window.chart().axes(orientation).value(0));
}

std::vector<QLineSeries*> lines(PlotWindow& window) {
    std::vector<QLineSeries*> all;
    for (QAbstractSeries* series : window.chart().series()) {
        all.push_back(static_cast<QLineSeries*>(series));
    }
    return all;
}

int visibleLegendMarkers(PlotWindow& window) {
    int visible = 0;
    for (const QLegendMarker* marker : window.chart().legend()->markers()) {
        visible += marker->isVisible() ? 1 : 0;
    }
    return visible;
}

// What a view shows, to compare a window before and after a round trip through a toggle.
struct Shown {
    std::vector<QList<QPointF>> points;
    double yMin, yMax, yTicks;
    QString yFormat, yTitle;
    double xMin, xMax;
    LegendAnchor anchor;

    explicit Shown(PlotWindow& window)
        : yMin(axis(window, Qt::Vertical).min()), yMax(axis(window, Qt::Vertical).max()),
          yTicks(axis(window, Qt::Vertical).tickInterval()),
          yFormat(axis(window, Qt::Vertical).labelFormat()),
          yTitle(axis(window, Qt::Vertical).titleText()), xMin(axis(window, Qt::Horizontal).min()),
          xMax(axis(window, Qt::Horizontal).max()), anchor(window.legendAnchor()) {
        for (QLineSeries* series : lines(window)) {
            points.push_back(series->points());
        }
    }
    bool operator==(const Shown&) const = default;
};

// Monoprotic acid of pKa 4.76, by the closed forms (not the model's cumulative constants):
// A = 1 / (1 + 10^(pKa - pH)), HA = 1 / (1 + 10^(pH - pKa)).
double acidFraction(double pH) {
    return 1.0 / (1.0 + std::pow(10.0, 4.76 - pH));
}
double baseFraction(double pH) {
    return 1.0 / (1.0 + std::pow(10.0, pH - 4.76));
}

TEST(LogScale, ShowsLog10OfEveryFractionAndSwitchesBackExactly) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {4.76}, 2); // A, H1A, A, H1A
    EXPECT_FALSE(window.logScaleAction().isChecked());
    EXPECT_EQ(window.fractionScale(), FractionScale::Linear);
    const Shown linear(window);

    window.logScaleAction().trigger();
    EXPECT_EQ(window.fractionScale(), FractionScale::Log);
    const std::vector<QLineSeries*> all = lines(window);
    ASSERT_EQ(all.size(), 4u);
    for (std::size_t c = 0; c < all.size(); ++c) {
        SCOPED_TRACE(c);
        const QList<QPointF> points = all[c]->points();
        // pH 0.0 ... 13.9: no fraction of pKa 4.76 reaches zero, so every point stays.
        ASSERT_EQ(points.size(), 140);
        for (int k = 0; k < points.size(); ++k) {
            const double pH = k / 10.0;
            EXPECT_NEAR(points[k].x(), pH, 1e-12);
            const double fraction = c % 2 == 0 ? acidFraction(pH) : baseFraction(pH);
            EXPECT_NEAR(points[k].y(), std::log10(fraction), 1e-9) << "pH " << pH;
        }
    }
    // At pH 0 the base is 10^-4.76 / (1 + 10^-4.76): log10 = -4.76 - log10(1.0000174) =
    // -4.7600075.
    EXPECT_NEAR(all[0]->points().front().y(), -4.7600075, 1e-6);
    EXPECT_EQ(axis(window, Qt::Vertical).min(), -10.0);
    EXPECT_EQ(axis(window, Qt::Vertical).max(), 0.5);
    // 10.5 over at most eight ticks: 1.3125 rounds up to the round interval 2.
    EXPECT_EQ(axis(window, Qt::Vertical).tickInterval(), 2.0);
    EXPECT_EQ(axis(window, Qt::Horizontal).min(), 0.0);
    EXPECT_EQ(axis(window, Qt::Horizontal).max(), 14.0);
    EXPECT_EQ(visibleLegendMarkers(window), 4);

    window.logScaleAction().trigger();
    EXPECT_EQ(window.fractionScale(), FractionScale::Linear);
    EXPECT_TRUE(Shown(window) == linear);
}

TEST(LogScale, ResetZoomPanAndReadoutWorkInTheLogView) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {4.76}, 2);
    window.logScaleAction().trigger();
    QWidget& viewport = *window.view().viewport();
    const QRectF plot = window.chart().plotArea();
    const QPointF middle = plot.center();

    wheel(viewport, middle, QPoint(0, 120));
    // One notch around the middle shows 80 % of each range about its centre: the log axis
    // -10 ... 0.5 (centre -4.75, span 10.5) becomes -4.75 -+ 4.2.
    EXPECT_NEAR(axis(window, Qt::Vertical).min(), -8.95, 0.05);
    EXPECT_NEAR(axis(window, Qt::Vertical).max(), -0.55, 0.05);
    window.panAction().trigger();
    drag(viewport, middle, middle + QPointF(0, 50));
    EXPECT_GT(axis(window, Qt::Vertical).max(), -0.55 + 0.05) << "dragged down: higher values";

    // The readout still gives the fractions, not their logarithms: they add up to the acid.
    moveTo(viewport, middle);
    const QStringList words = window.readout().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), 6) << window.readout().toStdString();
    EXPECT_NEAR(words[3].toDouble() + words[5].toDouble(), 1.0, 2e-3);

    window.resetAction().trigger();
    EXPECT_EQ(axis(window, Qt::Vertical).min(), -10.0);
    EXPECT_EQ(axis(window, Qt::Vertical).max(), 0.5);
    EXPECT_EQ(axis(window, Qt::Horizontal).min(), 0.0);
    EXPECT_EQ(axis(window, Qt::Horizontal).max(), 14.0);

    // Curves drawn again while the log view is shown come in its scale.
    plots.draw(std::vector{4.76});
    ASSERT_EQ(lines(window).size(), 6u);
    EXPECT_NEAR(lines(window).back()->points().front().y(), std::log10(baseFraction(0.0)), 1e-9);
}

TEST(LogScale, TheOneSpeciesOfNoPkaIsAtLogZero) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {}, 2);
    window.logScaleAction().trigger();
    const std::vector<QLineSeries*> all = lines(window);
    ASSERT_EQ(all.size(), 2u);
    for (QLineSeries* series : all) {
        ASSERT_EQ(series->points().size(), 140);
        for (const QPointF& point : series->points()) {
            EXPECT_EQ(point.y(), 0.0); // a fraction of exactly 1
        }
    }
}

// Thirty pKa values of 10: the species of K protons is (f0 beta_K) h^K, and at pH 13.9
// h^30 = 10^-417 lies below the smallest double (4.9e-324), so the fractions of the most
// protonated species underflow to exactly zero at high pH.
TEST(LogScale, FractionsThatUnderflowToZeroAreLeftOutNeverInfinite) {
    PlotWindows plots;
    const std::vector<double> pks(30, 10.0);
    PlotWindow& window = drawn(plots, pks, 2);
    const std::vector<QLineSeries*> all = lines(window);
    ASSERT_EQ(all.size(), 62u);
    std::vector<QList<QPointF>> linear;
    int zeros = 0;
    for (QLineSeries* series : all) {
        linear.push_back(series->points());
        for (const QPointF& point : series->points()) {
            zeros += point.y() == 0.0 ? 1 : 0;
        }
    }
    ASSERT_EQ(linear[30].back().y(), 0.0) << "H30A at pH 13.9 underflows";
    ASSERT_GT(zeros, 0);

    window.logScaleAction().trigger();
    for (std::size_t c = 0; c < all.size(); ++c) {
        SCOPED_TRACE(c);
        QList<QPointF> expected;
        for (const QPointF& point : linear[c]) {
            if (point.y() > 0) {
                expected.append(QPointF(point.x(), std::log10(point.y())));
            }
        }
        const QList<QPointF> shown = all[c]->points();
        ASSERT_EQ(shown.size(), expected.size());
        for (int k = 0; k < shown.size(); ++k) {
            EXPECT_TRUE(std::isfinite(shown[k].y()));
            EXPECT_EQ(shown[k], expected[k]);
        }
    }
    window.logScaleAction().trigger();
    for (std::size_t c = 0; c < all.size(); ++c) {
        EXPECT_EQ(all[c]->points(), linear[c]);
    }
}

TEST(PkaLines, AreOffAtFirstAndMarkEachPkaWithoutBeingACurve) {
    PlotWindows plots;
    const std::vector<double> pks{2.15, 7.20, 12.35};
    PlotWindow& window = drawn(plots, pks, 2); // eight curves
    EXPECT_FALSE(window.pkaLinesAction().isChecked());
    EXPECT_TRUE(window.visiblePkaLines().empty());
    const Shown without(window);
    const std::string data = window.dataTable(',');
    const auto legendEntries = window.chart().legend()->markers().size();
    const auto seriesCount = window.chart().series().size();

    window.pkaLinesAction().trigger();
    const std::vector<PkaLines::Visible> shown = window.visiblePkaLines();
    ASSERT_EQ(shown.size(), 3u);
    const QRectF plot = window.chart().plotArea();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].label, QStringLiteral("pKa%1").arg(i + 1));
        // The pH axis runs 0 ... 14 over the plot area's width.
        const double x = plot.left() + pks[i] / 14.0 * plot.width();
        EXPECT_NEAR(shown[i].line.x1(), x, 1e-6);
        EXPECT_NEAR(shown[i].line.x2(), x, 1e-6);
        EXPECT_EQ(shown[i].line.y1(), plot.top());
        EXPECT_EQ(shown[i].line.y2(), plot.bottom());
    }
    EXPECT_EQ(window.chart().legend()->markers().size(), legendEntries);
    EXPECT_EQ(window.chart().series().size(), seriesCount);
    EXPECT_EQ(window.legendAnchor(), without.anchor) << "the legend does not avoid them";
    EXPECT_EQ(window.dataTable(','), data) << "not exported as data";

    window.pkaLinesAction().trigger();
    EXPECT_TRUE(window.visiblePkaLines().empty());
    EXPECT_TRUE(Shown(window) == without);
}

TEST(PkaLines, OnlyValuesFromZeroToFourteenGetOneLabelledByEntryPosition) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {-0.5, 9.0, 3.0, 14.0, 14.5}, 1);
    window.setPkaLinesShown(true);
    EXPECT_TRUE(window.pkaLinesAction().isChecked());
    const std::vector<PkaLines::Visible> shown = window.visiblePkaLines();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].label, "pKa2");
    EXPECT_EQ(shown[1].label, "pKa3");
    EXPECT_EQ(shown[2].label, "pKa4");
    const QRectF plot = window.chart().plotArea();
    EXPECT_NEAR(shown[0].line.x1(), plot.left() + 9.0 / 14.0 * plot.width(), 1e-6);
    EXPECT_NEAR(shown[1].line.x1(), plot.left() + 3.0 / 14.0 * plot.width(), 1e-6);
    EXPECT_NEAR(shown[2].line.x1(), plot.right(), 1e-6);
}

// The fault once found: in the log view the curves fill the plot area, and the legend sat on
// them. Where every place inside covers a curve, the legend goes beside the plot area, and
// comes back inside with the linear view.
TEST(LogScale, TheLegendCoversNoCurve) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {2.15, 7.20, 12.35}, 1);
    // At 760 px wide every place inside covers a curve. A fresh window is wider now that its
    // toolbar holds the log concentration tools, and there the legend finds room inside.
    const qreal freshRight = window.chart().plotArea().right();
    window.resize(760, 580);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.chart().plotArea().right() < freshRight; }));
    const qreal wholeRight = window.chart().plotArea().right();
    window.logScaleAction().trigger();
    // The chart lays its new margins out from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.chart().plotArea().right() < wholeRight; }));
    const QRectF legend = window.chart().legend()->geometry();
    const QRectF plot = window.chart().plotArea();
    EXPECT_EQ(window.legendAnchor(), LegendAnchor::OutsideRight);
    EXPECT_GE(legend.left(), plot.right());
    EXPECT_LE(legend.right(), window.chart().size().width());
    EXPECT_GT(plot.width(), window.chart().size().width() / 2);
    for (QLineSeries* series : lines(window)) {
        for (const QPointF& point : series->points()) {
            EXPECT_FALSE(legend.contains(window.chart().mapToPosition(point, series)));
        }
    }
    window.logScaleAction().trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.chart().plotArea().right() == wholeRight; }));
    EXPECT_NE(window.legendAnchor(), LegendAnchor::OutsideRight);
    EXPECT_TRUE(window.chart().plotArea().contains(window.chart().legend()->geometry()));
}

// The fault once found: the labels of close pKa values ran into each other ("pKa2pKa3").
// Citric acid's 4.76 and 6.40 and a pair only 0.05 apart: no two labels overlap, and each
// still sits beside its own line.
TEST(PkaLines, LabelsOfClosePkaValuesDoNotOverlap) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {3.13, 4.76, 4.81, 6.40}, 1);
    window.setPkaLinesShown(true);
    const std::vector<PkaLines::Visible> shown = window.visiblePkaLines();
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].labelBox.isEmpty());
        EXPECT_LT(std::abs(shown[i].labelBox.left() - shown[i].line.x1()),
                  shown[i].labelBox.width() + 4)
            << shown[i].label.toStdString();
        EXPECT_TRUE(window.chart().plotArea().contains(shown[i].labelBox))
            << shown[i].label.toStdString();
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(shown[i].labelBox.intersects(shown[j].labelBox))
                << shown[j].label.toStdString() << " and " << shown[i].label.toStdString();
        }
    }
}

TEST(PkaLines, FollowZoomAndPanAndTheLogView) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {2.15, 7.20, 12.35}, 2);
    window.pkaLinesAction().trigger();
    window.logScaleAction().trigger();
    EXPECT_EQ(window.visiblePkaLines().size(), 3u);

    // Zooming on pH 3 to the pH range 2 ... 4 leaves only pKa1 in view.
    axis(window, Qt::Horizontal).setRange(2.0, 4.0);
    const std::vector<PkaLines::Visible> shown = window.visiblePkaLines();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].label, "pKa1");
    const QRectF plot = window.chart().plotArea();
    EXPECT_NEAR(shown[0].line.x1(), plot.left() + (2.15 - 2.0) / 2.0 * plot.width(), 1e-6);

    window.resetAction().trigger();
    EXPECT_EQ(window.visiblePkaLines().size(), 3u);
    window.logScaleAction().trigger();
    EXPECT_EQ(window.visiblePkaLines().size(), 3u);
}

} // namespace
} // namespace corvane
