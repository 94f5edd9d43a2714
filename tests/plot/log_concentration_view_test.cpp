// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window's log concentration view: the main form's acid at a typed total
// concentration, log10(fraction x C) with water's lines, against the closed forms.

#include "captured_errors.h"
#include "plot/log_concentration_view.h"
#include "plot/plot_title.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"

#include <QAction>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QStatusBar>
#include <QTest>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

PlotWindow& drawn(PlotWindows& plots, const std::vector<double>& pks, int times) {
    for (int i = 0; i < times; ++i) {
        plots.draw(pks);
    }
    PlotWindow* window = plots.find(plotTitle(pks));
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return *window;
}

QValueAxis& valueAxis(PlotWindow& window) {
    return *qobject_cast<QValueAxis*>(window.chart().axes(Qt::Vertical).value(0));
}

std::vector<QLineSeries*> lines(PlotWindow& window) {
    std::vector<QLineSeries*> all;
    for (QAbstractSeries* series : window.chart().series()) {
        all.push_back(static_cast<QLineSeries*>(series));
    }
    return all;
}

QStringList legendLabels(PlotWindow& window) {
    QStringList labels;
    for (const QLegendMarker* marker : window.chart().legend()->markers()) {
        labels.append(marker->label());
    }
    return labels;
}

// Types `text` into the C field and leaves it, as a person pressing Enter does.
void typeConcentration(PlotWindow& window, const QString& text) {
    QLineEdit& field = window.logConcentrationView().concentrationField();
    field.setText(text);
    emit field.editingFinished();
}

// Acetic acid (pKa 4.76) by its closed forms: A = 1 / (1 + 10^(4.76 - pH)) and
// HA = 1 / (1 + 10^(pH - 4.76)), each times C.
double logAcetate(double pH, double c) {
    return std::log10(c / (1.0 + std::pow(10.0, 4.76 - pH)));
}
double logAceticAcid(double pH, double c) {
    return std::log10(c / (1.0 + std::pow(10.0, pH - 4.76)));
}

TEST(LogConcentrationView, DrawsEverySpeciesTimesCWithWatersLines) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {4.76}, 1);
    EXPECT_FALSE(window.logConcentrationView().action().isChecked());
    EXPECT_EQ(window.logConcentrationView().concentrationField().text(), "0.1");

    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    const std::vector<QLineSeries*> all = lines(window);
    ASSERT_EQ(all.size(), 4u); // A, H1A, then H+ and OH-
    EXPECT_EQ(legendLabels(window), (QStringList{"A", "H1A", "H⁺", "OH⁻"}));
    for (int k = 0; k < 140; ++k) {
        const double pH = k / 10.0;
        SCOPED_TRACE(pH);
        ASSERT_EQ(all[0]->points().size(), 140);
        EXPECT_NEAR(all[0]->points()[k].y(), logAcetate(pH, 0.1), 1e-9);
        EXPECT_NEAR(all[1]->points()[k].y(), logAceticAcid(pH, 0.1), 1e-9);
        EXPECT_NEAR(all[2]->points()[k].y(), -pH, 1e-12);
        EXPECT_NEAR(all[3]->points()[k].y(), pH - 14, 1e-12);
    }
    // From pH 0 (log [OH-] = -14) with half a decade to spare, up to log C + 0.5 but at
    // least 0.5.
    EXPECT_EQ(valueAxis(window).min(), -14.5);
    EXPECT_EQ(valueAxis(window).max(), 0.5);
    EXPECT_EQ(valueAxis(window).titleText(), "log₁₀ c (mol/L)");
    // The export stays the table of fractions.
    EXPECT_EQ(window.dataTable(',').substr(0, 9), "pH,A,H1A\n");
}

TEST(LogConcentrationView, ATypedConcentrationMovesTheSpeciesNotWater) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {4.76}, 1);
    window.logConcentrationView().action().trigger();
    typeConcentration(window, " 1e-3 ");
    EXPECT_EQ(window.logConcentrationView().concentration(), 1e-3);
    const std::vector<QLineSeries*> all = lines(window);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_NEAR(all[0]->points()[50].y(), logAcetate(5.0, 1e-3), 1e-9);
    EXPECT_NEAR(all[1]->points()[50].y(), logAceticAcid(5.0, 1e-3), 1e-9);
    EXPECT_NEAR(all[2]->points()[50].y(), -5.0, 1e-12);

    // 10 M: log C = 1, so the axis reaches 1.5.
    typeConcentration(window, "10");
    EXPECT_EQ(valueAxis(window).max(), 1.5);
    window.resetAction().trigger();
    EXPECT_EQ(valueAxis(window).min(), -14.5);
    EXPECT_EQ(valueAxis(window).max(), 1.5);

    // Curves drawn again while the view is shown come in it, before water's lines in the
    // legend's order of drawing.
    plots.draw(std::vector{4.76});
    ASSERT_EQ(lines(window).size(), 6u);
    EXPECT_NEAR(lines(window).back()->points()[0].y(), logAceticAcid(0.0, 10), 1e-9);
}

TEST(LogConcentrationView, SwitchesOffToExactlyTheViewBefore) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {2.15, 7.20, 12.35}, 2);
    std::vector<QList<QPointF>> before;
    for (QLineSeries* series : lines(window)) {
        before.push_back(series->points());
    }
    window.logConcentrationView().action().trigger();
    EXPECT_EQ(lines(window).size(), 10u);
    window.logConcentrationView().action().trigger();
    EXPECT_FALSE(window.logConcentrationView().isShown());
    EXPECT_EQ(window.logConcentrationView().hydrogenLine(), nullptr);
    const std::vector<QLineSeries*> after = lines(window);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t c = 0; c < after.size(); ++c) {
        EXPECT_EQ(after[c]->points(), before[c]);
    }
    EXPECT_EQ(valueAxis(window).min(), -0.05);
    EXPECT_EQ(valueAxis(window).max(), 1.05);
    EXPECT_EQ(valueAxis(window).titleText(), "");
    EXPECT_EQ(window.chart().legend()->markers().size(), 8);
}

// The two logarithmic views exclude each other: either one switched on turns the other off.
TEST(LogConcentrationView, AndTheLogScaleTakeTurns) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {4.76}, 1);
    window.logScaleAction().trigger();
    window.logConcentrationView().action().trigger();
    EXPECT_TRUE(window.logConcentrationView().isShown());
    EXPECT_FALSE(window.logScaleAction().isChecked());
    EXPECT_EQ(window.fractionScale(), FractionScale::Linear);
    EXPECT_EQ(valueAxis(window).titleText(), "log₁₀ c (mol/L)");

    window.logScaleAction().trigger();
    EXPECT_FALSE(window.logConcentrationView().isShown());
    EXPECT_FALSE(window.logConcentrationView().action().isChecked());
    EXPECT_EQ(window.fractionScale(), FractionScale::Log);
    EXPECT_EQ(lines(window).size(), 2u);
    EXPECT_NEAR(lines(window)[0]->points()[0].y(), logAcetate(0.0, 1.0), 1e-9);
    EXPECT_EQ(valueAxis(window).min(), -10.0);
}

// A C that is no positive finite number is named on the error stream and the status line;
// the view stays as it was (off, or on at the last good C).
TEST(LogConcentrationView, RefusesAConcentrationThatIsNoPositiveNumber) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, {4.76}, 1);
    for (const QString text : {"abc", "0", "-0.1", "inf", "nan", ""}) {
        SCOPED_TRACE(text.toStdString());
        corvane::testing::CapturedErrors errors;
        window.logConcentrationView().concentrationField().setText(text);
        window.logConcentrationView().action().trigger();
        EXPECT_FALSE(window.logConcentrationView().isShown());
        EXPECT_FALSE(window.logConcentrationView().action().isChecked());
        EXPECT_EQ(lines(window).size(), 2u);
        EXPECT_FALSE(errors.text().empty());
        EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
                  QString::fromStdString(errors.text()).trimmed().toStdString());
    }

    typeConcentration(window, "0.01");
    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    const QList<QPointF> shown = lines(window)[0]->points();
    corvane::testing::CapturedErrors errors;
    typeConcentration(window, "-1");
    EXPECT_NE(errors.text().find("value error: the total concentration C, -1.0 mol/L"),
              std::string::npos)
        << errors.text();
    EXPECT_EQ(window.logConcentrationView().concentration(), 0.01);
    EXPECT_EQ(lines(window)[0]->points(), shown);
}

// Thirty pKa of 10 at C = 1e-300: a fraction times C below the smallest double has no
// point, and nothing drawn is infinite or NaN.
TEST(LogConcentrationView, LeavesOutConcentrationsThatUnderflow) {
    PlotWindows plots;
    PlotWindow& window = drawn(plots, std::vector<double>(30, 10.0), 1);
    typeConcentration(window, "1e-300");
    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    int points = 0;
    for (QLineSeries* series : lines(window)) {
        for (const QPointF& point : series->points()) {
            EXPECT_TRUE(std::isfinite(point.y()));
            EXPECT_GE(point.y(), -307.66);
            ++points;
        }
    }
    EXPECT_LT(points, 33 * 140) << "some species underflow";
}

TEST(LogConcentrationPoints, KeepOnlyNormalPositiveProducts) {
    const std::vector<double> pHs{0, 1, 2, 3, 4};
    const std::vector<double> fractions{0.5, 0.0, 1e-300, std::nan(""), 1.0};
    const QList<QPointF> points = logConcentrationPoints(pHs, fractions, 1e-10);
    // 0.5e-10, then 1e-310 (subnormal) left out, then 1e-10.
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0], QPointF(0, std::log10(0.5e-10)));
    EXPECT_EQ(points[1], QPointF(4, -10));
}

} // namespace
} // namespace corvane
