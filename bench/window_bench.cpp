// SPDX-License-Identifier: GPL-3.0-or-later
// From the press of the compute button to the text in the results area, for the largest
// table a user is likely to ask for: six pKa values, pH 0 to 14 by 0.0001 (140,001 rows).

#include "bench_window.h"
#include "ui/grafica_app.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

void fillSixPkaRange(corvane::GraficaApp& window) {
    const char* pKas[] = {"1.5", "3.2", "5.1", "7.4", "9.9", "12.6"};
    window.seleccionar("6 pKas");
    window.numpKs->setCurrentIndex(window.numpKs->findText("6 pKas"));
    for (std::size_t k = 0; k < corvane::pKaFieldCount; ++k) {
        window.Entrada[k]->setText(pKas[k]);
    }
    window.okButton();
    window.CuantosPH->setCurrentIndex(window.CuantosPH->findText("pH Range"));
    window.selectphnum("pH Range");
    window.pHini->setText("0");
    window.pHend->setText("14");
    window.phsteep->setText("0.0001");
}

void clearResults() {
    benchWindow().textResults->clear();
    QCoreApplication::processEvents();
}

// The request alone: model, text, insertion into the area.
void BM_ComputeIntoResultsArea(benchmark::State& state) {
    fillSixPkaRange(benchWindow());
    for (auto _ : state) {
        state.PauseTiming();
        clearResults();
        state.ResumeTiming();
        benchWindow().okEnviar();
    }
    state.counters["blocks"] = static_cast<double>(benchWindow().textResults->blockCount());
    state.counters["chars"] =
        static_cast<double>(benchWindow().textResults->document()->characterCount());
}
BENCHMARK(BM_ComputeIntoResultsArea)->Unit(benchmark::kMillisecond)->UseRealTime();

// The request and the events it leaves behind (layout of the view, repaint).
void BM_ComputeAndRedraw(benchmark::State& state) {
    fillSixPkaRange(benchWindow());
    for (auto _ : state) {
        state.PauseTiming();
        clearResults();
        state.ResumeTiming();
        benchWindow().okEnviar();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ComputeAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
