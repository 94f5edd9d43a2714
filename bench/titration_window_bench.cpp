// SPDX-License-Identifier: GPL-3.0-or-later
// A press of "Calculate" in the solution and titration window, offscreen: 501 points, six
// pKa values, Davies activities. It reads the request, solves the sample and every point of
// the curve, finds the equivalence points, fills the tables and both charts, and then lets
// the window lay out and paint what changed.

#include "bench_window.h"
#include "grafica_app.h"
#include "titration_window.h"
#include "tool_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

corvane::TitrationWindow& sixPkaDaviesWindow() {
    const char* pKas[] = {"1.5", "3.2", "5.1", "7.4", "9.9", "12.6"};
    benchWindow().numpKs->setCurrentIndex(benchWindow().numpKs->findText("6 pKas"));
    benchWindow().seleccionar("6 pKas");
    for (std::size_t k = 0; k < corvane::pKaFieldCount; ++k) {
        benchWindow().Entrada[k]->setText(pKas[k]);
    }
    corvane::ToolWindows& tools = benchWindow().addTools();
    tools.openTitration();
    corvane::TitrationWindow& window = *tools.titration();
    window.activityChoice().setCurrentIndex(window.activityChoice().findText("Davies"));
    window.field(corvane::TitrationInput::Points).setText("501");
    QApplication::processEvents();
    return window;
}

void BM_CalculateAndDrawSixPkasDavies501(benchmark::State& state) {
    corvane::TitrationWindow& window = sixPkaDaviesWindow();
    for (auto _ : state) {
        window.calculate();
        QApplication::processEvents(); // layout and repaint of the tables and charts
    }
    state.counters["points"] = static_cast<double>(window.results()->curve.size());
}
BENCHMARK(BM_CalculateAndDrawSixPkasDavies501)->Unit(benchmark::kMillisecond)->UseRealTime();

// The numbers alone, for comparison: request, sample, curve, equivalence points, buffer.
void BM_ComputeSixPkasDavies501(benchmark::State& state) {
    corvane::TitrationWindow& window = sixPkaDaviesWindow();
    window.calculate();
    const corvane::TitrationRequest request = window.results()->request;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::computeTitration(request));
    }
}
BENCHMARK(BM_ComputeSixPkasDavies501)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
