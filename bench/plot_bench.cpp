// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a distribution plot window with seven curves (six pKa values), offscreen: the
// model's curves, the window with its chart, toolbar and status line, the legend's place,
// and the first layout and paint. Closing the window is left out of the figure.

#include "plot/legend_placement.h"
#include "plot/plot_window.h"
#include "plot/plot_windows.h"

#include <QApplication>
#include <QChart>
#include <QLineSeries>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<double> sixPkas{1.5, 3.2, 5.1, 7.4, 9.9, 12.6};

void BM_OpenPlotWindowSixPkas(benchmark::State& state) {
    for (auto _ : state) {
        auto plots = std::make_unique<corvane::PlotWindows>();
        plots->draw(sixPkas);
        QApplication::processEvents(); // layout and first paint of the shown window
        state.PauseTiming();
        plots.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPlotWindowSixPkas)->Unit(benchmark::kMillisecond);

// The legend's place is chosen again on every step of a pan or zoom; here over the fourteen
// curves of a window drawn twice with six pKa values.
void BM_BestLegendPlacementFourteenCurves(benchmark::State& state) {
    corvane::PlotWindows plots;
    plots.draw(sixPkas);
    plots.draw(sixPkas);
    corvane::PlotWindow& window = *plots.find(corvane::plotTitle(sixPkas));
    QApplication::processEvents();
    QChart& chart = window.chart();
    std::vector<QPolygonF> curves;
    for (QAbstractSeries* series : chart.series()) {
        QPolygonF curve;
        for (const QPointF& point : static_cast<QLineSeries*>(series)->points()) {
            curve << chart.mapToPosition(point, series);
        }
        curves.push_back(curve);
    }
    for (auto _ : state) {
        auto placement = corvane::bestLegendPlacement(chart.plotArea(), QSizeF(72, 180), 6, curves);
        benchmark::DoNotOptimize(placement);
    }
}
BENCHMARK(BM_BestLegendPlacementFourteenCurves)->Unit(benchmark::kMicrosecond);

// Switching the log view on and off over fourteen curves: every point is redrawn twice and
// the legend placed again each time.
void BM_LogScaleRoundTripFourteenCurves(benchmark::State& state) {
    corvane::PlotWindows plots;
    plots.draw(sixPkas);
    plots.draw(sixPkas);
    corvane::PlotWindow& window = *plots.find(corvane::plotTitle(sixPkas));
    QApplication::processEvents();
    for (auto _ : state) {
        window.setLogScale(true);
        window.setLogScale(false);
    }
}
BENCHMARK(BM_LogScaleRoundTripFourteenCurves)->Unit(benchmark::kMillisecond);

// The table Export data writes for fourteen curves of 140 points.
void BM_DataTableFourteenCurves(benchmark::State& state) {
    corvane::PlotWindows plots;
    plots.draw(sixPkas);
    plots.draw(sixPkas);
    const corvane::PlotWindow& window = *plots.find(corvane::plotTitle(sixPkas));
    for (auto _ : state) {
        std::string table = window.dataTable(',');
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_DataTableFourteenCurves)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
