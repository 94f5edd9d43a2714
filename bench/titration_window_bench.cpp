// SPDX-License-Identifier: GPL-3.0-or-later
// A press of "Calculate" in the solution and titration window, offscreen: 501 points of a
// six-pKa acid with Davies activities, and of a four-component sample (acetic, phosphoric and
// boric acid and ammonium chloride, with HCl). It reads the request, solves the sample and every
// point of the curve, finds the equivalence points, fills the tables and both charts, and then lets
// the window lay out and paint what changed.

#include "data/acid_library.h"
#include "bench_window.h"
#include "ui/grafica_app.h"
#include "ui/titration/sample_panel.h"
#include "ui/titration/titration_window.h"
#include "ui/tool_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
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

// 25 mL of 0.05 M acetic acid, 0.02 M phosphoric acid, 0.03 M ammonium chloride and 0.02 M
// boric acid (four components from the library) with 0.01 M HCl, 0.1 M NaOH, ideal.
corvane::TitrationWindow& fourComponentWindow() {
    corvane::ToolWindows& tools = benchWindow().addTools();
    tools.openTitration();
    corvane::TitrationWindow& window = *tools.titration();
    corvane::SamplePanel& sample = window.samplePanel();
    while (sample.componentCount() > 0) {
        sample.table().setCurrentCell(0, 0);
        sample.removeCurrent();
    }
    sample.field(corvane::TitrationInput::StrongAcid).setText("0.01");
    for (auto [name, concentration] : {std::pair{"acetic", "0.05"}, std::pair{"phosphoric", "0.02"},
                                       std::pair{"ammonium", "0.03"}, std::pair{"boric", "0.02"}}) {
        sample.addFromLibrary(*corvane::findAcid(name));
        sample.setText(sample.componentCount() - 1, corvane::ComponentInput::Concentration,
                       concentration);
    }
    window.activityChoice().setCurrentIndex(window.activityChoice().findText("None (ideal)"));
    window.field(corvane::TitrationInput::Points).setText("501");
    window.field(corvane::TitrationInput::FinalVolume).setText("40");
    QApplication::processEvents();
    return window;
}

void BM_CalculateAndDrawFourComponents501(benchmark::State& state) {
    corvane::TitrationWindow& window = fourComponentWindow();
    for (auto _ : state) {
        window.calculate();
        QApplication::processEvents();
    }
    state.counters["points"] = static_cast<double>(window.results()->curve.size());
    state.counters["components"] =
        static_cast<double>(window.results()->request.sample.components.size());
}
BENCHMARK(BM_CalculateAndDrawFourComponents501)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
