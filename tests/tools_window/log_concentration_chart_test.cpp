// SPDX-License-Identifier: GPL-3.0-or-later
// The sample's log concentration chart: what it draws of a diagram, how it marks the
// sample's pH, and that a second diagram replaces the first.

#include "desktop/chart_view.h"
#include "form/sample_diagram.h"
#include "pointer_events.h"
#include "ui/titration/log_concentration_chart.h"

#include <QAction>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace corvane::test;

Solution solutionOf(std::vector<AcidComponent> acids) {
    Solution s;
    s.acids = std::move(acids);
    return s;
}

QStringList legendLabels(LogConcentrationChart& chart) {
    QStringList labels;
    for (const QLegendMarker* marker : chart.chart().legend()->markers()) {
        labels.append(marker->label());
    }
    return labels;
}

class LogConcentrationChartTest : public ::testing::Test {
protected:
    LogConcentrationChartTest() {
        chart.resize(700, 450);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }
    LogConcentrationChart chart{nullptr};
};

// 0.1 M phosphoric acid: its pH, by hand, from the first proton alone (the second adds
// Ka2 = 6e-8 M, 3e-6 of h, 1.2e-6 in pH): h^2 + Ka1 h - Ka1 C = 0 with Ka1 = 10^-2.15 gives
// h = 0.02329, pH 1.633.
TEST_F(LogConcentrationChartTest, DrawsTheSpeciesWaterAndTheSamplesPh) {
    chart.showDiagram(sampleDiagram(solutionOf({{{2.15, 7.20, 12.35}, 0, 0.1}}), {}));
    EXPECT_EQ(legendLabels(chart), (QStringList{"A3-", "HA2-", "H2A-", "H3A", "H⁺", "OH⁻",
                                                "sample pH 1.63", "system points"}));
    ASSERT_EQ(chart.lines().size(), 6u);
    for (QLineSeries* line : chart.lines()) {
        EXPECT_EQ(line->points().size(), 701) << line->name().toStdString();
    }
    // pH 7.2 is point 360: H2A- and HA2- are equal there (log 0.05 less 4e-6 decades).
    EXPECT_NEAR(chart.lines()[1]->points()[360].y(), std::log10(0.05), 1e-4);
    EXPECT_NEAR(chart.lines()[2]->points()[360].y(), std::log10(0.05), 1e-4);
    EXPECT_NEAR(chart.lines()[4]->points()[360].y(), -7.2, 1e-12);

    const double ka = std::pow(10.0, -2.15);
    const double h = (-ka + std::sqrt(ka * ka + 4 * ka * 0.1)) / 2;
    const QList<QPointF> marker = chart.phMarker().points();
    ASSERT_EQ(marker.size(), 2);
    EXPECT_NEAR(marker[0].x(), -std::log10(h), 3e-6);
    EXPECT_EQ(marker[0].x(), marker[1].x());
    EXPECT_LT(marker[0].y(), chart.logAxis().min());
    EXPECT_GT(marker[1].y(), chart.logAxis().max());

    const QList<QPointF> system = chart.systemPoints().points();
    ASSERT_EQ(system.size(), 3);
    EXPECT_EQ(system[0], QPointF(2.15, -1));
    EXPECT_EQ(system[1], QPointF(7.20, -1));
    EXPECT_EQ(system[2], QPointF(12.35, -1));

    EXPECT_EQ(chart.logAxis().min(), -14.5);
    EXPECT_EQ(chart.logAxis().max(), 0.5);
}

TEST_F(LogConcentrationChartTest, ASecondDiagramReplacesTheFirst) {
    chart.showDiagram(sampleDiagram(solutionOf({{{2.15, 7.20, 12.35}, 0, 0.1}}), {}));
    // 2 M acetic acid: log C = 0.301, so the axis reaches 0.801.
    chart.showDiagram(sampleDiagram(solutionOf({{{4.76}, 0, 2}}), {}));
    EXPECT_EQ(chart.lines().size(), 4u);
    EXPECT_EQ(chart.chart().series().size(), 6);
    EXPECT_EQ(legendLabels(chart).size(), 6);
    EXPECT_EQ(chart.systemPoints().points().size(), 1);
    EXPECT_NEAR(chart.logAxis().max(), std::log10(2.0) + 0.5, 1e-12);
}

TEST_F(LogConcentrationChartTest, HasTheChartToolsAndReadsOutLogC) {
    chart.showDiagram(sampleDiagram(solutionOf({{{4.76}, 0, 0.1}}), {}));
    const QRectF plot = chart.chart().plotArea();
    wheel(*chart.view().viewport(), plot.center(), QPoint(0, 120));
    EXPECT_GT(chart.logAxis().min(), -14.5);
    chart.tools().resetAction().trigger();
    EXPECT_EQ(chart.logAxis().min(), -14.5);
    EXPECT_EQ(chart.logAxis().max(), 0.5);

    moveTo(*chart.view().viewport(), plot.center());
    // The middle of pH 0 ... 14 and of -14.5 ... 0.5.
    EXPECT_EQ(chart.readout(), "pH 7.00    log c -7.00");
}

} // namespace
} // namespace corvane
