// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/chart_view.h"
#include "model/failure.h"
#include "model/molar_fraction.h"
#include "plot/distribution_curves.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"

#include <QApplication>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

std::vector<QLineSeries*> checkedLines(PlotWindow& window) {
    std::vector<QLineSeries*> found;
    for (QAbstractSeries* series : window.chart().series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        EXPECT_NE(line, nullptr) << "every curve is a plain line series";
        found.push_back(line);
    }
    return found;
}

std::vector<std::string> seriesNames(PlotWindow& window) {
    std::vector<std::string> names;
    for (QLineSeries* line : checkedLines(window)) {
        names.push_back(line->name().toStdString());
    }
    return names;
}

// The labels the legend shows once its pending layout has run.
std::vector<std::string> visibleLegendLabels(PlotWindow& window) {
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<std::string> labels;
    for (QLegendMarker* marker : window.chart().legend()->markers()) {
        if (marker->isVisible()) {
            labels.push_back(marker->label().toStdString());
        }
    }
    return labels;
}

TEST(PlotWindows, DrawsOneSolidUnmarkedCurvePerSpeciesWithTheModelsValues) {
    PlotWindows plots;
    const std::vector<double> pks{2.15, 7.20, 12.35};
    plots.draw(pks);
    ASSERT_EQ(plots.openCount(), 1u);
    PlotWindow* window = plots.find("pk1: 2.15\t pk2: 7.2\t pk3: 12.35\t ");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The window is found by the title text; its title bar shows the words without tabs.
    EXPECT_EQ(window->title(), "pk1: 2.15\t pk2: 7.2\t pk3: 12.35\t ");
    EXPECT_EQ(window->windowTitle().toStdString(), "pk1: 2.15  pk2: 7.2  pk3: 12.35");
    EXPECT_EQ(window->chart().title(), "Corvane Graphic");
    EXPECT_EQ(seriesNames(*window), (std::vector<std::string>{"A", "H1A", "H2A", "H3A"}));
    EXPECT_EQ(visibleLegendLabels(*window), (std::vector<std::string>{"A", "H1A", "H2A", "H3A"}));

    const Molar_fraction model(pks, 0, 14, 0.1);
    const std::vector<QLineSeries*> curves = checkedLines(*window);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        QLineSeries& line = *curves[i];
        EXPECT_EQ(line.pen().style(), Qt::SolidLine);
        EXPECT_FALSE(line.pointsVisible());
        ASSERT_EQ(line.count(), 140);
        for (int k : {0, 1, 50, 72, 123, 139}) {
            EXPECT_EQ(line.at(k).x(), k * 0.1);
            EXPECT_EQ(line.at(k).y(), model.FK(k * 0.1, i)) << line.name().toStdString() << k;
        }
    }
    // H1A and H2A are equal at pH 7.2, the middle pKa.
    EXPECT_NEAR(curves[1]->at(72).y(), curves[2]->at(72).y(), 1e-3);
}

TEST(PlotWindows, LabelsTheXAxisPhAndLeavesTheYAxisUntitled) {
    PlotWindows plots;
    plots.draw(std::vector{4.76});
    PlotWindow& window = *plots.find("pk1: 4.76\t ");
    const auto* x = qobject_cast<QValueAxis*>(window.chart().axes(Qt::Horizontal).value(0));
    const auto* y = qobject_cast<QValueAxis*>(window.chart().axes(Qt::Vertical).value(0));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(x->titleText(), "pH");
    EXPECT_TRUE(y->titleText().isEmpty());
    EXPECT_LE(x->min(), 0.0);
    EXPECT_GE(x->max(), 13.9);
    EXPECT_LE(y->min(), 0.0);
    EXPECT_GE(y->max(), 1.0);
}

TEST(PlotWindows, WithoutPkaDrawsOneFlatCurveAInAWindowWithAnEmptyKey) {
    PlotWindows plots;
    plots.draw({});
    PlotWindow* window = plots.find("");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "");
    EXPECT_FALSE(window->windowTitle().isEmpty()) << "the window manager still gets a name";
    ASSERT_EQ(seriesNames(*window), std::vector<std::string>{"A"});
    for (const QPointF& point : checkedLines(*window)[0]->points()) {
        EXPECT_EQ(point.y(), 1.0);
    }
}

TEST(PlotWindows, DrawingTheSameTitleAgainAddsTheCurvesBesideTheOldOnes) {
    PlotWindows plots;
    plots.draw(std::vector{4.76});
    PlotWindow* first = plots.find("pk1: 4.76\t ");
    const qreal twoRows = first->chart().legend()->geometry().height();
    plots.draw(std::vector{4.76});
    EXPECT_EQ(plots.openCount(), 1u);
    EXPECT_EQ(plots.find("pk1: 4.76\t "), first);
    EXPECT_EQ(seriesNames(*first), (std::vector<std::string>{"A", "H1A", "A", "H1A"}));
    EXPECT_EQ(visibleLegendLabels(*first), (std::vector<std::string>{"A", "H1A", "A", "H1A"}));
    // The box grows to hold the new rows under the old ones.
    EXPECT_GT(first->chart().legend()->geometry().height(), 1.7 * twoRows);
}

TEST(PlotWindows, ColoursFollowTab10AndContinueAcrossTheCurvesOfAReusedWindow) {
    const std::vector<QColor> tab10{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                    "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
    PlotWindows plots;
    const std::vector<double> sixPkas{1.5, 3.2, 5.1, 7.4, 9.9, 12.6};
    plots.draw(sixPkas);
    plots.draw(sixPkas);
    const std::vector<QLineSeries*> curves = checkedLines(*plots.find(plotTitle(sixPkas)));
    ASSERT_EQ(curves.size(), 14u);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(curves[i]->pen().color(), tab10[i % 10]) << "curve " << i;
    }
}

TEST(PlotWindows, DifferentPkaValuesOpenAnotherWindowAndLeaveTheFirstAlone) {
    // Changing a pKa text after a compute and pressing "Grafica" again plots the new value.
    PlotWindows plots;
    plots.draw(std::vector{4.76});
    plots.draw(std::vector{4.8});
    EXPECT_EQ(plots.openCount(), 2u);
    PlotWindow* old = plots.find("pk1: 4.76\t ");
    PlotWindow* fresh = plots.find("pk1: 4.8\t ");
    ASSERT_NE(old, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(old, fresh);
    EXPECT_EQ(old->chart().series().size(), 2);
    const Molar_fraction model(std::vector{4.8}, 0, 14, 0.1);
    EXPECT_EQ(checkedLines(*fresh)[1]->at(48).y(), model.FK(48 * 0.1, 1));
}

TEST(PlotWindows, AModelFailureTouchesNoWindow) {
    PlotWindows plots;
    plots.draw(std::vector{4.76});
    PlotWindow* open = plots.find("pk1: 4.76\t ");
    try {
        plots.draw(std::vector{200.0, 200.0});
        FAIL() << "expected a Range failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Range);
    }
    EXPECT_EQ(plots.openCount(), 1u);
    EXPECT_EQ(plots.find("pk1: 200.0\t pk2: 200.0\t "), nullptr);
    EXPECT_EQ(open->chart().series().size(), 2);
}

TEST(PlotWindows, AWindowThePersonClosesIsForgotten) {
    PlotWindows plots;
    plots.draw(std::vector{4.76});
    plots.draw(std::vector{9.25});
    ASSERT_TRUE(plots.find("pk1: 4.76\t ")->close());
    EXPECT_EQ(plots.find("pk1: 4.76\t "), nullptr);
    EXPECT_EQ(plots.openCount(), 1u);

    plots.draw(std::vector{4.76});
    PlotWindow* reopened = plots.find("pk1: 4.76\t ");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->chart().series().size(), 2) << "a new window, not the closed one";
    EXPECT_EQ(plots.openCount(), 2u);
}

TEST(PlotWindows, ClosesEveryWindowWhenDestroyed) {
    QPointer<PlotWindow> a;
    QPointer<PlotWindow> b;
    {
        PlotWindows plots;
        plots.draw(std::vector{4.76});
        plots.draw({});
        a = plots.find("pk1: 4.76\t ");
        b = plots.find("");
        ASSERT_TRUE(a && b);
        a->close(); // closed by the person, not yet freed
    }
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST(PlotWindows, PlotWindowsAreNonModalAndDoNotKeepTheProgramRunning) {
    QWidget main;
    main.show();
    PlotWindows plots(&main);
    plots.draw(std::vector{4.76});
    PlotWindow& window = *plots.find("pk1: 4.76\t ");
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(main.isEnabled());
}

} // namespace
} // namespace corvane
