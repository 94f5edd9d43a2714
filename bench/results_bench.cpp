// SPDX-License-Identifier: GPL-3.0-or-later
// Model plus text for a whole-scale table: six pKa values, pH 0 to 14 by 0.0001.

#include "form/compute_request.h"
#include "model/molar_fraction.h"
#include "model/results_block.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

const std::vector<double> sixPkas{1.5, 3.2, 5.1, 7.4, 9.9, 12.6};

void BM_ResultsBlockSixPkas(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        corvane::Molar_fraction model(sixPkas, 0, 14, 0.0001);
        const auto& data = model.getvalues();
        std::string block = corvane::resultsBlock(data);
        benchmark::DoNotOptimize(block.data());
        rows += data.size();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResultsBlockSixPkas)->Unit(benchmark::kMillisecond);

void BM_ModelOnlySixPkas(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        corvane::Molar_fraction model(sixPkas, 0, 14, 0.0001);
        rows += model.getvalues().size();
        benchmark::ClobberMemory();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelOnlySixPkas)->Unit(benchmark::kMillisecond);

} // namespace
