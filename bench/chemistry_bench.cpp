// SPDX-License-Identifier: GPL-3.0-or-later
// Solution chemistry: one pH of a solution of three acids with up to six pKa values, ideal
// (target: 1.5 us) and with Davies activities (target: 8 us), titration curves of 1,001
// points with their exact slopes (phosphoric acid, target: 0.5 ms), the equivalence points
// of a three-acid sample, a titration curve of 501 points with a titrant of two acids
// (target: 2 ms), and a logarithmic concentration diagram of 1,401 points (target: 5 ms).
// bench/scipy_ratio.py sets the first and third beside a scipy root solve of the same
// balance.

#include "model/buffer_capacity.h"
#include "model/log_concentration.h"
#include "model/solution.h"
#include "model/titration.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using corvane::AcidComponent;

// EDTA (H6Y 2+), phosphoric acid and glycine (H2Gly+), with some NaOH and HCl.
corvane::Solution threeAcids(corvane::ActivityModel activity) {
    corvane::Solution s;
    s.acids = {AcidComponent{{0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, 2, 0.01},
               AcidComponent{{2.15, 7.20, 12.35}, 0, 0.05}, AcidComponent{{2.34, 9.60}, 1, 0.02}};
    s.strongBase = 0.08;
    s.strongAcid = 0.01;
    s.activity = activity;
    return s;
}

void BM_SolutionPhThreeAcids(benchmark::State& state) {
    const corvane::Solution s = threeAcids(corvane::ActivityModel::Ideal);
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::equilibrate(s).pH);
    }
}
BENCHMARK(BM_SolutionPhThreeAcids)->Unit(benchmark::kMicrosecond);

void BM_SolutionPhThreeAcidsDavies(benchmark::State& state) {
    const corvane::Solution s = threeAcids(corvane::ActivityModel::Davies);
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::equilibrate(s).pH);
    }
}
BENCHMARK(BM_SolutionPhThreeAcidsDavies)->Unit(benchmark::kMicrosecond);

// 20 mL of 0.1 M phosphoric acid with 0.1 M NaOH up to 80 mL, past all three equivalence
// points.
void BM_TitrationCurve1001Points(benchmark::State& state) {
    corvane::TitrationSetup setup;
    setup.sample.acids = {AcidComponent{{2.15, 7.20, 12.35}, 0, 0.1}};
    setup.sampleVolume = 20;
    setup.titrantConcentration = 0.1;
    const std::vector<double> volumes = corvane::volumeGrid(80, 1001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::titrationCurve(setup, volumes).data());
    }
}
BENCHMARK(BM_TitrationCurve1001Points)->Unit(benchmark::kMillisecond);

// The same with the three-acid solution as the sample.
void BM_TitrationCurve1001PointsThreeAcids(benchmark::State& state) {
    corvane::TitrationSetup setup;
    setup.sample = threeAcids(corvane::ActivityModel::Ideal);
    setup.sampleVolume = 25;
    setup.titrantConcentration = 0.1;
    const std::vector<double> volumes = corvane::volumeGrid(50, 1001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::titrationCurve(setup, volumes).data());
    }
}
BENCHMARK(BM_TitrationCurve1001PointsThreeAcids)->Unit(benchmark::kMillisecond);

// Stoichiometric, inflection and half-way points of the three-acid sample from 0 to 50 mL:
// the root finding on the exact second derivative, independent of any curve's grid.
void BM_EquivalencePointsThreeAcids(benchmark::State& state) {
    corvane::TitrationSetup setup;
    setup.sample = threeAcids(corvane::ActivityModel::Ideal);
    setup.sampleVolume = 25;
    setup.titrantConcentration = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::equivalencePoints(setup, 0.0, 50.0).equivalence.data());
    }
}
BENCHMARK(BM_EquivalencePointsThreeAcids)->Unit(benchmark::kMillisecond);

// The 1,001-point curve of 0.1 M acetic acid under Davies activities.
void BM_TitrationCurve1001PointsDavies(benchmark::State& state) {
    corvane::TitrationSetup setup;
    setup.sample.acids = {AcidComponent{{4.76}, 0, 0.1}};
    setup.sample.activity = corvane::ActivityModel::Davies;
    setup.sampleVolume = 25;
    setup.titrantConcentration = 0.1;
    const std::vector<double> volumes = corvane::volumeGrid(50, 1001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::titrationCurve(setup, volumes).data());
    }
}
BENCHMARK(BM_TitrationCurve1001PointsDavies)->Unit(benchmark::kMillisecond);

void BM_BufferCurve1001Points(benchmark::State& state) {
    const corvane::Solution s = threeAcids(corvane::ActivityModel::Ideal);
    std::vector<double> pHs;
    for (int i = 0; i <= 1000; ++i) {
        pHs.push_back(0.014 * i);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::bufferCurve(s, pHs).data());
    }
}
BENCHMARK(BM_BufferCurve1001Points)->Unit(benchmark::kMillisecond);

// 25 mL of 0.1 M phosphoric acid titrated to 75 mL with a titrant of two acids: 0.1 M
// ammonia (NH4+ with no counter-ion) and 0.02 M sodium carbonate (target: 2 ms).
void BM_TitrationCurve501PointsTwoComponentTitrant(benchmark::State& state) {
    corvane::TitrationSetup setup;
    setup.sample.acids = {AcidComponent{{2.15, 7.20, 12.35}, 0, 0.1}};
    setup.sampleVolume = 25;
    setup.titrant = corvane::Titrant::Solution;
    setup.titrantSolution.acids = {AcidComponent{{9.25}, 1, 0.1},
                                   AcidComponent{{6.35, 10.33}, 0, 0.02}};
    setup.titrantSolution.strongBase = 0.04;
    const std::vector<double> volumes = corvane::volumeGrid(75, 501);
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::titrationCurve(setup, volumes).data());
    }
}
BENCHMARK(BM_TitrationCurve501PointsTwoComponentTitrant)->Unit(benchmark::kMillisecond);

// pH 0 to 14 by 0.01, the solution solved first: 0.1 M phosphoric acid, then the three acids.
std::vector<double> diagramPhs() {
    std::vector<double> pHs;
    for (int i = 0; i <= 1400; ++i) {
        pHs.push_back(0.01 * i);
    }
    return pHs;
}

void BM_LogConcentrationDiagram1401Points(benchmark::State& state) {
    corvane::Solution s;
    s.acids = {AcidComponent{{2.15, 7.20, 12.35}, 0, 0.1}};
    const std::vector<double> pHs = diagramPhs();
    for (auto _ : state) {
        corvane::LogConcentrationDiagram diagram(s);
        benchmark::DoNotOptimize(diagram.over(pHs).data());
    }
}
BENCHMARK(BM_LogConcentrationDiagram1401Points)->Unit(benchmark::kMillisecond);

void BM_LogConcentrationDiagram1401PointsThreeAcids(benchmark::State& state) {
    const corvane::Solution s = threeAcids(corvane::ActivityModel::Ideal);
    const std::vector<double> pHs = diagramPhs();
    for (auto _ : state) {
        corvane::LogConcentrationDiagram diagram(s);
        benchmark::DoNotOptimize(diagram.over(pHs).data());
    }
}
BENCHMARK(BM_LogConcentrationDiagram1401PointsThreeAcids)->Unit(benchmark::kMillisecond);

} // namespace
