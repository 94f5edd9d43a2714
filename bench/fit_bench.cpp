// SPDX-License-Identifier: GPL-3.0-or-later
// Measured titrations: fitting an 86-point titration of a diprotic acid with 3 free
// parameters (errors in both variables, the default), a global fit of 3 titrations x 100
// points with 6 free parameters, reading and fitting a 1,000-point file, and reading a
// 100,000-point file from disk.

#include "analysis/measured_data.h"
#include "analysis/titration_fit.h"
#include "model/titration.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace corvane;
using namespace corvane::analysis;

// A diprotic acid (pKa 4.2 and 7.8) of `concentration` in `sampleVolume` mL with 0.1 M NaOH,
// "measured" at `points` volumes up to 1.3 times the second equivalence point, with a
// deterministic scatter of +-0.005 pH.
FitTitration measured(double concentration, double sampleVolume, std::size_t points) {
    FitTitration titration;
    titration.setup.sample.acids = {{{4.2, 7.8}, 0, concentration}};
    titration.setup.sampleVolume = sampleVolume;
    titration.setup.titrantConcentration = 0.1;
    const double last = 1.3 * 2 * concentration * sampleVolume / 0.1;
    const std::vector<TitrationPoint> curve =
        titrationCurve(titration.setup, volumeGrid(last, points));
    for (std::size_t i = 0; i < curve.size(); ++i) {
        titration.points.push_back(
            {curve[i].volume, curve[i].pH + (i % 2 == 0 ? 0.005 : -0.005), i + 1});
    }
    return titration;
}

// Starts 0.3 pKa units and 10 % away from the values the data were made with.
void moveStart(FitTitration& titration) {
    for (double& pK : titration.setup.sample.acids[0].pks) {
        pK += 0.3;
    }
    titration.setup.sample.acids[0].concentration *= 1.1;
}

void BM_FitDiprotic86PointsThreeParameters(benchmark::State& state) {
    FitProblem problem;
    problem.titrations = {measured(0.05, 25, 86)};
    moveStart(problem.titrations[0]);
    problem.free = {{FitQuantity::Pka, 0, 0, 0},
                    {FitQuantity::Pka, 0, 1, 0},
                    {FitQuantity::AcidConcentration, 0, 0, 0}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(fitTitrations(problem).chiSquare);
    }
}
BENCHMARK(BM_FitDiprotic86PointsThreeParameters)->Unit(benchmark::kMillisecond);

void BM_GlobalFitThreeTitrationsSixParameters(benchmark::State& state) {
    FitProblem problem;
    problem.titrations = {measured(0.05, 25, 100), measured(0.02, 50, 100), measured(0.1, 10, 100)};
    for (FitTitration& titration : problem.titrations) {
        moveStart(titration);
    }
    problem.free = {{FitQuantity::Pka, 0, 0, 0},
                    {FitQuantity::Pka, 0, 1, 0},
                    {FitQuantity::AcidConcentration, 0, 0, 0},
                    {FitQuantity::AcidConcentration, 0, 0, 1},
                    {FitQuantity::AcidConcentration, 0, 0, 2},
                    {FitQuantity::PhOffset, 0, 0, 0}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(fitTitrations(problem).chiSquare);
    }
}
BENCHMARK(BM_GlobalFitThreeTitrationsSixParameters)->Unit(benchmark::kMillisecond);

void BM_ReadAndFitFile1000Points(benchmark::State& state) {
    const std::string path = "/tmp/corvane-bench-1000-points.csv";
    const FitTitration truth = measured(0.05, 25, 1000);
    {
        std::ofstream file(path, std::ios::binary);
        file << "V / mL;pH\n";
        for (const MeasuredPoint& point : truth.points) {
            file << point.volume << ';' << point.pH << '\n';
        }
    }
    FitProblem problem;
    problem.titrations = {truth};
    moveStart(problem.titrations[0]);
    problem.free = {{FitQuantity::Pka, 0, 0, 0},
                    {FitQuantity::Pka, 0, 1, 0},
                    {FitQuantity::AcidConcentration, 0, 0, 0}};
    for (auto _ : state) {
        problem.titrations[0].points = readMeasuredFile(path).points;
        benchmark::DoNotOptimize(fitTitrations(problem).chiSquare);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadAndFitFile1000Points)->Unit(benchmark::kMillisecond);

void BM_ReadMeasuredFile100000Points(benchmark::State& state) {
    const std::string path = "/tmp/corvane-bench-100000-points.csv";
    {
        std::ofstream file(path, std::ios::binary);
        file << "Volume (mL);pH\n";
        // Volumes 0,000 to 99,999 mL by 0,001 with a decimal comma, as a European
        // autotitrator writes them.
        char line[64];
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(line, sizeof line, "%d,%03d;%d,%03d\n", i / 1000, i % 1000, 3 + i / 12500,
                          i % 1000);
            file << line;
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readMeasuredFile(path).points.size());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadMeasuredFile100000Points)->Unit(benchmark::kMillisecond);

} // namespace
