// SPDX-License-Identifier: GPL-3.0-or-later
// "Grafica" through the window: it reads the pKa inputs as they are at the press and draws
// into the plot window of that title; a failure touches no window.

#include "form/compute_request.h"
#include "model/molar_fraction.h"
#include "plot/plot_window.h"
#include "window_fixture.h"

#include <QAction>
#include <QChart>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace corvane {
namespace {

using testing::WindowTest;

// Presses the plot button through the window and reads back the charts it draws, finding each plot
// window by a title made from the pKa values. computeOnce comes first in most tests, because the
// button stays closed until a compute has succeeded. Since the title identifies the window, the
// same values draw into the same window and other values open another one. The parameterised cases
// make one good plot, spoil the inputs and check that a further press changes nothing. The last
// test builds its own application so that it can run and destroy it.
std::vector<QLineSeries*> curvesOf(PlotWindow& window) {
    std::vector<QLineSeries*> curves;
    for (QAbstractSeries* series : window.chart().series()) {
        curves.push_back(qobject_cast<QLineSeries*>(series));
    }
    return curves;
}

std::vector<std::string> labelsOf(PlotWindow& window) {
    std::vector<std::string> labels;
    for (QLineSeries* curve : curvesOf(window)) {
        // The cast in curvesOf leaves a null entry for a series of another type. It gets a label
        // of its own here, so the test fails on the comparison and does not crash.
        labels.push_back(curve ? curve->name().toStdString() : "(not a line)");
    }
    return labels;
}

class PlotButton : public WindowTest {
protected:
    // A successful compute opens the plot button.
    void computeOnce(const QString& count, std::initializer_list<QString> pKas) {
        // The fatal check at the end leaves only this helper; a test that calls it carries on
        // after a failed compute.
        enterPkas(count, pKas);
        computeOneValue(QStringLiteral("7"));
        ASSERT_TRUE(app.Graficar->isEnabled()) << errors.text();
    }
};

TEST_F(PlotButton, DrawsThePkaTextsAsTheyAreAtThePress) {
    computeOnce(QStringLiteral("1 pKa"), {QStringLiteral("4.76")});
    // The text changes without another compute, so a plot made from the values of the last compute
    // would get the old title and fail below.
    type(app.Entrada[0], QStringLiteral("5.5"));
    click(app.Graficar);

    EXPECT_EQ(app.plots().find("pk1: 4.76\t "), nullptr);
    PlotWindow* window = app.plots().find("pk1: 5.5\t ");
    ASSERT_NE(window, nullptr) << errors.text();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), "pk1: 5.5\t ");
    // The tab and space at the end belong to title(), by which the window is found, but are
    // trimmed from the visible caption.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("pk1: 5.5")) << "no tab glyph in the title bar";
    EXPECT_EQ(labelsOf(*window), (std::vector<std::string>{"A", "H1A"}));

    // A separate model with the same pKa is the reference, so the loop checks which numbers reach
    // the chart and not the formula itself.
    const Molar_fraction model({5.5}, 0, 0, 1);
    const auto curves = curvesOf(*window);
    for (std::size_t species = 0; species < curves.size(); ++species) {
        const QList<QPointF> points = curves[species]->points();
        ASSERT_EQ(points.size(), 140);
        // First, middle and last of 140 points, at pH 0, 5.5 and 13.9. The middle one is at the
        // pKa, where the two curves cross.
        for (int k : {0, 55, 139}) {
            EXPECT_DOUBLE_EQ(points[k].x(), k * 0.1);
            EXPECT_DOUBLE_EQ(points[k].y(), model.FK(k * 0.1, species)) << species << " at " << k;
        }
    }
    EXPECT_TRUE(app.Principal->isEnabled());
    EXPECT_TRUE(errors.text().empty()) << errors.text();
}

TEST_F(PlotButton, ASecondPressDrawsIntoTheSameWindowAndANewCountIntoAnother) {
    computeOnce(QStringLiteral("3 pKas"),
                {QStringLiteral("2.15"), QStringLiteral("7.20"), QStringLiteral("12.35")});
    click(app.Graficar);
    click(app.Graficar);
    ASSERT_EQ(app.plots().openCount(), 1u);
    // The title is built from the parsed numbers: 7.20 was typed and 7.2 appears.
    PlotWindow* window = app.plots().find("pk1: 2.15\t pk2: 7.2\t pk3: 12.35\t ");
    ASSERT_NE(window, nullptr);
    // The second press adds its four curves after the first four and does not replace them.
    EXPECT_EQ(labelsOf(*window),
              (std::vector<std::string>{"A", "H1A", "H2A", "H3A", "A", "H1A", "H2A", "H3A"}));

    // A lower count leaves the plot button open and the next press plots the new count.
    choose(app.numpKs, QStringLiteral("1 pKa"));
    ASSERT_TRUE(app.Graficar->isEnabled());
    click(app.Graficar);
    EXPECT_EQ(app.plots().openCount(), 2u);
    // The first field still holds 2.15, so the lower count keeps just that part of the title.
    EXPECT_NE(app.plots().find("pk1: 2.15\t "), nullptr);
}

TEST_F(PlotButton, NoCountDrawsOneFlatCurveUnderAnEmptyTitle) {
    click(app.botonOk);
    computeOneValue(QStringLiteral("7"));
    click(app.Graficar);
    PlotWindow* window = app.plots().find("");
    ASSERT_NE(window, nullptr) << errors.text();
    const auto curves = curvesOf(*window);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->name(), QStringLiteral("A"));
    // Without a pKa there is a single species, which makes up the whole amount at every pH.
    for (const QPointF& point : curves[0]->points()) {
        EXPECT_EQ(point.y(), 1.0);
    }
}

// The before texts must compute and plot, so that only the after texts cause the failure. The
// report is matched as a part of the error text.
struct FailingPlot {
    const char* name;
    QString count;
    std::vector<QString> before, after; // pKa texts at the compute, then at the press
    const char* report;
};

class FailingPlots : public PlotButton, public ::testing::WithParamInterface<FailingPlot> {};

TEST_P(FailingPlots, TouchNoWindowAndAreReported) {
    const FailingPlot& c = GetParam();
    enterPkas(c.count, {});
    for (std::size_t k = 0; k < c.before.size(); ++k) {
        type(app.Entrada[k], c.before[k]);
    }
    computeOneValue(QStringLiteral("7"));
    click(app.Graficar); // one window open before the failing press
    // The title is worked out from the form as it stands, so this has to happen before the after
    // texts are typed.
    PlotWindow* open = app.plots().find(plotTitle(getALLPKs(app.form())));
    ASSERT_NE(open, nullptr) << errors.text();
    const std::size_t curves = curvesOf(*open).size();
    for (std::size_t k = 0; k < c.after.size(); ++k) {
        type(app.Entrada[k], c.after[k]);
    }
    // Drops earlier output so that the report found below can only come from the failing press.
    errors.clear();
    click(app.Graficar);

    EXPECT_EQ(app.plots().openCount(), 1u);
    EXPECT_EQ(curvesOf(*open).size(), curves);
    EXPECT_NE(errors.text().find(c.report), std::string::npos) << errors.text();
    // The window keeps working.
    EXPECT_TRUE(app.Graficar->isEnabled());
    computeOneValue(QStringLiteral("7"));
}

// In the second case 200 is a valid number, so it gets past the text conversion and fails later. A
// double holds 10^200, but not the product of two such values, 10^400.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingPlots,
    ::testing::Values(FailingPlot{"NotAFloat",
                                  QStringLiteral("1 pKa"),
                                  {QStringLiteral("4.76")},
                                  {QStringLiteral("abc")},
                                  "value error: Not a float\n  caused by conversion error"},
                      FailingPlot{"ConstantBeyondTheDoubleRange",
                                  QStringLiteral("2 pKas"),
                                  {QStringLiteral("2"), QStringLiteral("3")},
                                  {QStringLiteral("200"), QStringLiteral("200")},
                                  "range error: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotWindowsOfTheApp, CloseWithTheProgram) {
    auto app = std::make_unique<GraficaApp>();
    app->form().setEnabled(Control::Graficar, true);
    app->okGraficar();
    // A QPointer turns null when its object is destroyed, which is how the last line can tell that
    // the plot window went with the application.
    QPointer<PlotWindow> plot = app->plots().find("");
    ASSERT_FALSE(plot.isNull());
    ASSERT_TRUE(plot->isVisible());

    QAction* exit = nullptr;
    for (QAction* menu : app->Principal->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == QStringLiteral("Exit")) {
                exit = item;
            }
        }
    }
    ASSERT_NE(exit, nullptr);
    // run() blocks, so the exit has to be queued beforehand and fires once the event loop turns.
    // The second timer ends a hanging run after ten seconds with code 99, which fails the check
    // for 0.
    QTimer::singleShot(0, exit, &QAction::trigger);
    QTimer::singleShot(10'000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->run(), 0);

    app.reset();
    EXPECT_TRUE(plot.isNull());
}

} // namespace
} // namespace corvane
