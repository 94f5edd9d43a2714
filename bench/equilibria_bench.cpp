// SPDX-License-Identifier: GPL-3.0-or-later
// General equilibria: a zinc-EDTA speciation diagram of 1,101 pH points (3 components, 16
// species; target 1 ms), one point of a 3-component system (target 2 us), and 100 points of
// an 11-component, 50-species system with one solid (target 10 ms). Besides: a diagram across
// a precipitate's range and a complexometric titration.

#include "equilibria/equilibrium_solver.h"
#include "equilibria/grid_scan.h"
#include "equilibria/system_library.h"
#include "equilibria/titration.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

using namespace corvane::equilibria;

// The library's zinc-EDTA with ZnHY- added (log K 3.0 for ZnY 2- + H+, the order of
// magnitude Martell & Smith give), for the size of system the target names.
ModelFile zincEdta() {
    ModelFile model = libraryModel("zinc-edta");
    model.system.species.push_back({"ZnHY-", {1, 1, 1}, 16.50 + 3.0, ""});
    return model;
}

void BM_ZincEdtaDiagram1101(benchmark::State& state) {
    const ModelFile model = zincEdta();
    const GridScan scan{2, 2, 13, 0.01};
    for (auto _ : state) {
        const SpeciationGrid grid = scanGrid(model.system, model.conditions, scan);
        benchmark::DoNotOptimize(grid.points.back().concentrations.data());
    }
    state.counters["points"] = static_cast<double>(gridValues(scan).size());
    state.counters["species"] = static_cast<double>(speciesTable(model.system).size());
}
BENCHMARK(BM_ZincEdtaDiagram1101)->Unit(benchmark::kMillisecond);

// The same diagram as the calculator computes it: each point handed on as it is solved
// (the calculator writes its row), none kept. The difference to the above is the cost of
// keeping 1,101 equilibria of 16 species in memory.
void BM_ZincEdtaDiagram1101Streamed(benchmark::State& state) {
    const ModelFile model = zincEdta();
    const GridScan scan{2, 2, 13, 0.01};
    const std::vector<double> values = gridValues(scan);
    for (auto _ : state) {
        double last = 0;
        solveGridPoints(model.system, model.conditions, scan.component, values,
                        [&last](std::size_t, double, const Equilibrium& at) {
                            last = at.logConcentrations.back();
                        });
        benchmark::DoNotOptimize(last);
    }
    state.counters["points"] = static_cast<double>(values.size());
}
BENCHMARK(BM_ZincEdtaDiagram1101Streamed)->Unit(benchmark::kMillisecond);

// Copper(II) with glycine over 1,101 pH points: Cu(OH)2 precipitates above pH 10.3, so a
// quarter of the points are solved with a solid present.
void BM_CopperGlycineDiagramWithSolid1101(benchmark::State& state) {
    const ModelFile model = libraryModel("copper-glycine");
    const GridScan scan{*hydrogenComponent(model.system), 2, 13, 0.01};
    for (auto _ : state) {
        const SpeciationGrid grid = scanGrid(model.system, model.conditions, scan);
        benchmark::DoNotOptimize(grid.points.back().concentrations.data());
    }
}
BENCHMARK(BM_CopperGlycineDiagramWithSolid1101)->Unit(benchmark::kMillisecond);

// One point, solved from the totals (no earlier solution to start from): copper(II) with
// glycine, totals only, the pH found.
void BM_CopperGlycineOnePointCold(benchmark::State& state) {
    const ModelFile model = libraryModel("copper-glycine");
    SpeciationSolver solver(model.system);
    Equilibrium result;
    for (auto _ : state) {
        solver.forgetStart();
        solver.solveInto(model.conditions, result);
        benchmark::DoNotOptimize(result.logFree.data());
    }
}
BENCHMARK(BM_CopperGlycineOnePointCold)->Unit(benchmark::kMicrosecond);

// One point, the solver starting from a neighbouring solution (the way a grid, a titration
// or an edited total in a window runs): the ligand total alternates by 1 %.
void BM_CopperGlycineOnePointNear(benchmark::State& state) {
    const ModelFile model = libraryModel("copper-glycine");
    SpeciationSolver solver(model.system);
    Conditions a = model.conditions;
    Conditions b = model.conditions;
    b.totals[1] *= 1.01;
    Equilibrium result;
    bool flip = false;
    for (auto _ : state) {
        solver.solveInto(flip ? b : a, result);
        flip = !flip;
        benchmark::DoNotOptimize(result.logFree.data());
    }
}
BENCHMARK(BM_CopperGlycineOnePointNear)->Unit(benchmark::kMicrosecond);

// Ten metals and ligands and H+; 39 complexes of up to three components with random
// constants (fixed seed), hydroxide, and one hydroxide solid.
System largeSystem() {
    System system;
    const int charges[] = {2, 2, 3, 2, 1, -1, -2, -1, -3, -2};
    for (int i = 0; i < 10; ++i) {
        system.components.push_back({"X" + std::to_string(i + 1), charges[i]});
    }
    system.components.push_back({"H+", 1});
    std::mt19937 generator(11);
    system.species.push_back({"OH-", std::vector<int>(11, 0), -13.78, ""});
    system.species.back().coefficients[10] = -1;
    while (system.species.size() < 40) {
        std::vector<int> coefficients(11, 0);
        const int metal = static_cast<int>(generator() % 5);
        const int ligand = 5 + static_cast<int>(generator() % 5);
        coefficients[metal] = 1;
        coefficients[ligand] = 1 + static_cast<int>(generator() % 2);
        coefficients[10] = static_cast<int>(generator() % 3) - 1;
        const double logBeta = 2 + (generator() % 1000) / 100.0 + 4.0 * coefficients[10];
        system.species.push_back(
            {"S" + std::to_string(system.species.size()), coefficients, logBeta, ""});
    }
    system.solids.push_back({"X1(OH)2(s)", std::vector<int>(11, 0), 11.0, ""});
    system.solids.back().coefficients[0] = 1;
    system.solids.back().coefficients[10] = -2;
    return system;
}

void BM_ElevenComponents100Points(benchmark::State& state) {
    const System system = largeSystem();
    Conditions conditions = emptyConditions(11);
    for (int i = 0; i < 10; ++i) {
        conditions.totals[static_cast<std::size_t>(i)] = 1e-3 * (1 + i % 3);
    }
    const GridScan scan{10, 3, 11 - 0.08, 0.08};
    for (auto _ : state) {
        const SpeciationGrid grid = scanGrid(system, conditions, scan);
        benchmark::DoNotOptimize(grid.points.back().concentrations.data());
    }
    state.counters["points"] = static_cast<double>(gridValues(scan).size());
    state.counters["species"] = static_cast<double>(speciesTable(system).size());
}
BENCHMARK(BM_ElevenComponents100Points)->Unit(benchmark::kMillisecond);

// A complexometric titration: calcium with EDTA at pH 10, 501 volumes.
void BM_CalciumEdtaTitration501(benchmark::State& state) {
    const ModelFile model = libraryModel("calcium-edta");
    TitrationSetup setup;
    setup.vesselVolume = model.titration->vesselVolume;
    setup.vessel = model.conditions;
    setup.vessel.totals = *model.titration->vesselTotals;
    setup.titrantTotals = model.titration->titrantTotals;
    std::vector<double> volumes;
    for (int k = 0; k <= 500; ++k) {
        volumes.push_back(0.01 * k);
    }
    for (auto _ : state) {
        const TitrationCurve curve = simulateTitration(model.system, setup, volumes);
        benchmark::DoNotOptimize(curve.points.back().logFree.data());
    }
}
BENCHMARK(BM_CalciumEdtaTitration501)->Unit(benchmark::kMillisecond);

} // namespace
