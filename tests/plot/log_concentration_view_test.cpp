// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window's log concentration view: the main form's acid at a typed total
// concentration, log10(fraction x C) with water's lines, against the closed forms.

#include "captured_errors.h"
#include "desktop/chart_view.h"
#include "plot/log_concentration_view.h"
#include "plot/plot_title.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"
#include "pointer_events.h"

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

PlotWindow& drawnPlot(PlotWindows& plots, const std::vector<double>& pks, int times) {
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

std::vector<QLineSeries*> allLines(PlotWindow& window) {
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

// The pH of acetic acid at C from its charge balance [H+] = [A-] + [OH-]:
// h^3 + Ka h^2 - (Ka C + Kw) h - Ka Kw = 0, by Newton's method in long double from the root
// of the quadratic without water, h^2 + Ka h - Ka C = 0.
double aceticPh(double c) {
    const long double ka = std::pow(10.0L, -4.76L);
    const long double kw = 1e-14L;
    long double h = (-ka + std::sqrt(ka * ka + 4 * ka * c)) / 2;
    for (int step = 0; step < 20; ++step) {
        const long double f = ((h + ka) * h - (ka * c + kw)) * h - ka * kw;
        const long double slope = (3 * h + 2 * ka) * h - (ka * c + kw);
        h -= f / slope;
    }
    return static_cast<double>(-std::log10(h));
}

// The species curves and water's lines, without the pH marker.
std::vector<QLineSeries*> linesWithoutMarker(PlotWindow& window) {
    std::vector<QLineSeries*> all = allLines(window);
    std::erase(all, window.logConcentrationView().phMarker());
    return all;
}

TEST(LogConcentrationView, DrawsEverySpeciesTimesCWithWatersLines) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    EXPECT_FALSE(window.logConcentrationView().action().isChecked());
    EXPECT_EQ(window.logConcentrationView().concentrationField().text(), "0.1");

    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    const std::vector<QLineSeries*> all = linesWithoutMarker(window);
    ASSERT_EQ(all.size(), 4u); // A, H1A, then H+ and OH-
    EXPECT_EQ(legendLabels(window), (QStringList{"A", "H1A", "H⁺", "OH⁻", "pH 2.88"}));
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
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    window.logConcentrationView().action().trigger();
    typeConcentration(window, " 1e-3 ");
    EXPECT_EQ(window.logConcentrationView().concentration(), 1e-3);
    const std::vector<QLineSeries*> all = linesWithoutMarker(window);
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
    ASSERT_EQ(linesWithoutMarker(window).size(), 6u);
    EXPECT_NEAR(allLines(window).back()->points()[0].y(), logAceticAcid(0.0, 10), 1e-9);
}

TEST(LogConcentrationView, SwitchesOffToExactlyTheViewBefore) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {2.15, 7.20, 12.35}, 2);
    std::vector<QList<QPointF>> before;
    for (QLineSeries* series : allLines(window)) {
        before.push_back(series->points());
    }
    window.logConcentrationView().action().trigger();
    EXPECT_EQ(allLines(window).size(), 11u); // 8 curves, water's two lines, the pH marker
    window.logConcentrationView().action().trigger();
    EXPECT_FALSE(window.logConcentrationView().isShown());
    EXPECT_EQ(window.logConcentrationView().hydrogenLine(), nullptr);
    EXPECT_EQ(window.logConcentrationView().phMarker(), nullptr);
    EXPECT_FALSE(window.logConcentrationView().solutionPh().has_value());
    const std::vector<QLineSeries*> after = allLines(window);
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
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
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
    EXPECT_EQ(allLines(window).size(), 2u);
    EXPECT_NEAR(allLines(window)[0]->points()[0].y(), logAcetate(0.0, 1.0), 1e-9);
    EXPECT_EQ(valueAxis(window).min(), -10.0);
}

// A C that is no positive finite number is named on the error stream and the status line;
// the view stays as it was (off, or on at the last good C).
TEST(LogConcentrationView, RefusesAConcentrationThatIsNoPositiveNumber) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    for (const QString text : {"abc", "0", "-0.1", "inf", "nan", ""}) {
        SCOPED_TRACE(text.toStdString());
        corvane::testing::CapturedErrors errors;
        window.logConcentrationView().concentrationField().setText(text);
        window.logConcentrationView().action().trigger();
        EXPECT_FALSE(window.logConcentrationView().isShown());
        EXPECT_FALSE(window.logConcentrationView().action().isChecked());
        EXPECT_EQ(allLines(window).size(), 2u);
        EXPECT_FALSE(errors.text().empty());
        EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
                  QString::fromStdString(errors.text()).trimmed().toStdString());
    }

    typeConcentration(window, "0.01");
    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    const QList<QPointF> shown = allLines(window)[0]->points();
    corvane::testing::CapturedErrors errors;
    typeConcentration(window, "-1");
    EXPECT_NE(errors.text().find("value error: the total concentration C, -1.0 mol/L"),
              std::string::npos)
        << errors.text();
    EXPECT_EQ(window.logConcentrationView().concentration(), 0.01);
    EXPECT_EQ(allLines(window)[0]->points(), shown);
}

// A refused C does not stay typed in the field, where it would read as the C drawn: the
// field shows the C in use again, and the status line still names what was refused.
TEST(LogConcentrationView, RefusedConcentrationLeavesTheFieldAtTheOneInUse) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    QLineEdit& field = window.logConcentrationView().concentrationField();
    struct Case {
        const char* typed;
        const char* named; // in the failure
    };
    const Case cases[] = {{"abc", "abc"},
                          {"-1", "-1.0 mol/L"},
                          {"0", "0.0 mol/L"},
                          {"100", "100.0 mol/L, is above 60.0"},
                          {"", "could not convert text to a number: \"\""}};
    // Hidden, the C in use is the default; shown, the last one applied.
    for (const bool shown : {false, true}) {
        if (shown) {
            typeConcentration(window, "0.025");
            window.logConcentrationView().action().trigger();
            ASSERT_TRUE(window.logConcentrationView().isShown());
        }
        const QString inUse = shown ? QStringLiteral("0.025") : QStringLiteral("0.1");
        for (const Case& refused : cases) {
            SCOPED_TRACE(std::string(refused.typed) + (shown ? " (shown)" : " (hidden)"));
            corvane::testing::CapturedErrors errors;
            if (shown) {
                typeConcentration(window, QString::fromUtf8(refused.typed));
            } else {
                field.setText(QString::fromUtf8(refused.typed));
                window.logConcentrationView().action().trigger();
                EXPECT_FALSE(window.logConcentrationView().isShown());
            }
            EXPECT_EQ(field.text(), inUse);
            EXPECT_EQ(window.logConcentrationView().concentration(), inUse.toDouble());
            EXPECT_NE(errors.text().find(refused.named), std::string::npos) << errors.text();
            EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
                      QString::fromStdString(errors.text()).trimmed().toStdString());
        }
    }
}

// The calculator refuses a C above what any solution holds (60 mol/L, 55.5 of it water's own
// in pure water); so does the view, naming the limit, and it stays as it was.
TEST(LogConcentrationView, RefusesAConcentrationAboveWhatASolutionHolds) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    for (const QString text : {"100", "60.000001", "1e300"}) {
        SCOPED_TRACE(text.toStdString());
        corvane::testing::CapturedErrors errors;
        window.logConcentrationView().concentrationField().setText(text);
        window.logConcentrationView().action().trigger();
        EXPECT_FALSE(window.logConcentrationView().isShown());
        EXPECT_NE(errors.text().find("mol/L, is above 60.0 mol/L, more than any solution holds"),
                  std::string::npos)
            << errors.text();
        EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
                  QString::fromStdString(errors.text()).trimmed().toStdString());
    }
    typeConcentration(window, "60");
    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    corvane::testing::CapturedErrors errors;
    typeConcentration(window, "100");
    EXPECT_NE(errors.text().find("the total concentration C, 100.0 mol/L, is above 60.0 mol/L"),
              std::string::npos)
        << errors.text();
    EXPECT_EQ(window.logConcentrationView().concentration(), 60.0);
}

// The pH of the acid dissolved at C, where the lines of its proton condition cross ([H+] =
// [A-] for acetic acid), as the titration window's diagram marks its sample's.
TEST(LogConcentrationView, MarksTheSolutionsPhWhereTheProtonConditionHolds) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    window.logConcentrationView().action().trigger();
    LogConcentrationView& view = window.logConcentrationView();
    ASSERT_NE(view.phMarker(), nullptr);
    ASSERT_TRUE(view.solutionPh().has_value());
    EXPECT_NEAR(*view.solutionPh(), aceticPh(0.1), 1e-9); // 2.8829
    const QList<QPointF> marker = view.phMarker()->points();
    ASSERT_EQ(marker.size(), 2);
    EXPECT_EQ(marker[0].x(), *view.solutionPh());
    EXPECT_EQ(marker[1].x(), *view.solutionPh());
    EXPECT_LT(marker[0].y(), valueAxis(window).min());
    EXPECT_GT(marker[1].y(), valueAxis(window).max());
    EXPECT_EQ(view.phMarker()->name(), "pH 2.88");

    typeConcentration(window, "0.001");
    ASSERT_TRUE(view.solutionPh().has_value());
    EXPECT_NEAR(*view.solutionPh(), aceticPh(1e-3), 1e-9); // 3.9086
    EXPECT_EQ(view.phMarker()->points()[0].x(), *view.solutionPh());
    EXPECT_EQ(view.phMarker()->name(), "pH 3.91");
    EXPECT_EQ(legendLabels(window).count("pH 3.91"), 1) << "one marker, moved";
    EXPECT_EQ(legendLabels(window).count("pH 2.88"), 0);
}

// Under the pointer the view reads out its own quantity, log10 c in mol/L of every species
// and of water's ions, as its axis does; the fractions come back with the view switched off.
TEST(LogConcentrationView, ReadsOutTheLogConcentrationsUnderThePointer) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, {4.76}, 1);
    window.logConcentrationView().action().trigger();
    QWidget& viewport = *window.view().viewport();
    const QRectF plot = window.chart().plotArea();
    // pH 4.76 sits at 4.76 / 14 of the plot area's width.
    const QPointF pointer(plot.left() + plot.width() * 4.76 / 14.0, plot.center().y());
    test::moveTo(viewport, pointer);
    const QStringList words = window.readout().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), 12) << window.readout().toStdString();
    EXPECT_EQ(words[0], "pH");
    const double pH = words[1].toDouble();
    EXPECT_NEAR(pH, 4.76, 0.02);
    EXPECT_EQ(words[2], "log");
    EXPECT_EQ(words[3], "c:");
    EXPECT_EQ(words[4], "A");
    EXPECT_NEAR(words[5].toDouble(), logAcetate(pH, 0.1), 0.006);
    EXPECT_EQ(words[6], "H1A");
    EXPECT_NEAR(words[7].toDouble(), logAceticAcid(pH, 0.1), 0.006);
    EXPECT_EQ(words[8], "H⁺");
    EXPECT_NEAR(words[9].toDouble(), -pH, 0.006);
    EXPECT_EQ(words[10], "OH⁻");
    EXPECT_NEAR(words[11].toDouble(), pH - 14, 0.006);

    window.logConcentrationView().action().trigger();
    test::moveTo(viewport, pointer + QPointF(1, 0));
    const QStringList fractions = window.readout().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(fractions.size(), 6) << window.readout().toStdString();
    EXPECT_NEAR(fractions[3].toDouble() + fractions[5].toDouble(), 1.0, 2e-3);
}

// Thirty pKa of 10 at C = 1e-300: a fraction times C below the smallest double has no
// point, and nothing drawn is infinite or NaN.
TEST(LogConcentrationView, LeavesOutConcentrationsThatUnderflow) {
    PlotWindows plots;
    PlotWindow& window = drawnPlot(plots, std::vector<double>(30, 10.0), 1);
    typeConcentration(window, "1e-300");
    window.logConcentrationView().action().trigger();
    ASSERT_TRUE(window.logConcentrationView().isShown());
    int points = 0;
    for (QLineSeries* series : linesWithoutMarker(window)) {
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
