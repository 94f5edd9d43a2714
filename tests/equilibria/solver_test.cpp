// SPDX-License-Identifier: GPL-3.0-or-later
// What the solver promises beyond exactness: failures with a kind instead of results that
// are none, continuation that changes nothing, titrations that dilute, and conditional
// constants as a hand calculation gives them.
#include "equilibria/conditional_constants.h"
#include "equilibria/equilibrium_solver.h"
#include "equilibria/grid_scan.h"
#include "equilibria/system_library.h"
#include "equilibria/titration.h"
#include "model/failure.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace corvane::equilibria {
namespace {

FailureKind kindOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return FailureKind::Value;
}

// M with one hydroxo species and no OH-: a proton deficit beyond what MOH can hold has no
// equilibrium at all.
System hydroxoOnly() {
    System system;
    system.components = {{"M2+", 2}, {"H+", 1}};
    system.species = {{"MOH+", {1, -1}, -8, ""}};
    return system;
}

TEST(SolverFailures, AreNamedFailuresNeverResults) {
    const System system = hydroxoOnly();
    Conditions infeasible = emptyConditions(2);
    infeasible.totals = {0.001, -0.01};
    EXPECT_EQ(kindOf([&] { solveEquilibrium(system, infeasible); }), FailureKind::Convergence);

    Conditions wrongSize = emptyConditions(3);
    EXPECT_EQ(kindOf([&] { solveEquilibrium(system, wrongSize); }), FailureKind::Value);

    Conditions notANumber = emptyConditions(2);
    notANumber.totals[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(kindOf([&] { solveEquilibrium(system, notANumber); }), FailureKind::Value);

    // A negative total of a component no species holds negatively.
    Conditions negative = emptyConditions(2);
    negative.totals = {-0.001, 0};
    EXPECT_EQ(kindOf([&] { solveEquilibrium(system, negative); }), FailureKind::Value);

    // Too few steps allowed for a start (the totals) five decades from [H+] = 7e-5.
    SolverOptions starved;
    starved.maxIterations = 1;
    starved.maxFallbackIterations = 1;
    Conditions far = emptyConditions(2);
    far.totals = {0.5, 1e-9};
    EXPECT_EQ(kindOf([&] { solveEquilibrium(system, far, starved); }), FailureKind::Convergence);

    System broken = system;
    broken.species[0].coefficients = {1};
    EXPECT_EQ(kindOf([&] { SpeciationSolver solver(broken); }), FailureKind::Value);
    // A log beta whose natural logarithm is no double would make NaN concentrations.
    System huge = system;
    huge.species[0].logBeta = -1e308;
    EXPECT_EQ(kindOf([&] { SpeciationSolver solver(huge); }), FailureKind::Value);
}

TEST(SolverFailures, LeaveTheSolverUsable) {
    SpeciationSolver solver(hydroxoOnly());
    Conditions infeasible = emptyConditions(2);
    infeasible.totals = {0.001, -0.01};
    EXPECT_THROW(solver.solve(infeasible), Failure);
    Conditions fine = emptyConditions(2);
    fine.totals = {0.001, 0.002};
    const Equilibrium got = solver.solve(fine);
    // [H] + [M] + [MOH] balance: T_H = [H] - [MOH], T_M = [M] + [MOH].
    EXPECT_NEAR(got.concentrations[0] + got.concentrations[2], 0.001, 1e-16);
    EXPECT_NEAR(got.concentrations[1] - got.concentrations[2], 0.002, 1e-16);
}

TEST(Continuation, GivesWhatFreshSolvesGive) {
    const ModelFile model = libraryModel("copper-glycine");
    GridScan scan{*hydrogenComponent(model.system), 2, 12, 0.25};
    const SpeciationGrid grid = scanGrid(model.system, model.conditions, scan);
    ASSERT_EQ(grid.points.size(), 41u);
    for (std::size_t k = 0; k < grid.points.size(); ++k) {
        Conditions conditions = model.conditions;
        conditions.fixedLogFree[scan.component] = -grid.values[k];
        const Equilibrium fresh = solveEquilibrium(model.system, conditions);
        for (std::size_t s = 0; s < fresh.concentrations.size(); ++s) {
            EXPECT_NEAR(grid.points[k].logConcentrations[s], fresh.logConcentrations[s], 1e-12)
                << "pH " << grid.values[k] << ", species " << s;
        }
        EXPECT_NEAR(grid.points[k].saturationIndices[0], fresh.saturationIndices[0], 1e-12);
        EXPECT_NEAR(pHOf(model.system, grid.points[k]), grid.values[k], 1e-13);
    }
}

// Along a fine grid each point starts from the curve through the last two solutions and
// their tangents, close enough that one Newton step reaches the solution and the Jacobian
// it factored shows that it has. The first point starts cold, the second from a tangent
// alone.
TEST(Continuation, TakesOneNewtonStepPerPointAlongAFineGrid) {
    for (const char* name : {"zinc-edta", "magnesium-edta", "lead-hydrolysis"}) {
        const ModelFile model = libraryModel(name);
        const GridScan scan{*hydrogenComponent(model.system), 3, 11, 0.01};
        const SpeciationGrid grid = scanGrid(model.system, model.conditions, scan);
        for (std::size_t k = 2; k < grid.points.size(); ++k) {
            EXPECT_EQ(grid.points[k].summary.iterations, 1) << name << " at pH " << grid.values[k];
        }
    }
}

TEST(Grid, ValuesRunEndToEndAndRefuseBadSteps) {
    EXPECT_EQ(gridValues({0, 2, 12, 0.5}).size(), 21u);
    EXPECT_DOUBLE_EQ(gridValues({0, 2, 12, 0.1}).back(), 12.0);
    EXPECT_EQ(gridValues({0, 12, 2, 1}).front(), 12.0);
    EXPECT_EQ(gridValues({0, 12, 2, 1}).back(), 2.0);
    EXPECT_EQ(gridValues({0, 7, 7, 0}).size(), 1u);
    EXPECT_EQ(kindOf([] { gridValues({0, 2, 12, 0}); }), FailureKind::DivisionByZero);
    EXPECT_EQ(kindOf([] { gridValues({0, 0, 1, 1e-9}); }), FailureKind::Length);
    EXPECT_EQ(kindOf([] { gridValues({0, 0, std::nan(""), 1}); }), FailureKind::Value);
}

TEST(Grid, NamesItsVariables) {
    const System system = libraryModel("copper-glycine").system;
    EXPECT_EQ(variableName(system, 2), "pH");
    EXPECT_EQ(variableName(system, 0), "pCu2+");
    EXPECT_EQ(variableComponent(system, "pGly-"), 1u);
    EXPECT_EQ(kindOf([&] { variableComponent(system, "pZn2+"); }), FailureKind::Value);
}

TEST(Distribution, SharesOfAComponentAddToAHundred) {
    const ModelFile model = libraryModel("copper-glycine");
    const Equilibrium got = solveEquilibrium(model.system, model.conditions);
    for (std::size_t component : {0u, 1u}) {
        const std::vector<double> shares = componentDistribution(model.system, got, component);
        double sum = 0;
        for (const double share : shares) {
            EXPECT_GE(share, 0.0);
            sum += share;
        }
        EXPECT_NEAR(sum, 100.0, 1e-11);
    }
}

// Calcium titrated with EDTA at pH 10 held fixed: at the equivalence point the free
// calcium and its hydroxo form, [Ca'] = [Y'], solve x^2 K' = C - x with the conditional
// constant from the alpha coefficients worked out here from the tabulated constants.
TEST(ComplexometricTitration, EquivalencePointFollowsTheConditionalConstant) {
    ModelFile model = libraryModel("calcium-edta");
    model.system.solids.clear();
    const System& system = model.system;
    const double h = 1e-10;
    const double alphaCa = 1 + std::pow(10.0, -12.85) / h;
    double alphaY = 1;
    const double logBetas[] = {10.37, 16.50, 19.19, 21.19, 22.69, 22.69};
    for (int k = 0; k < 6; ++k) {
        alphaY += std::pow(10.0, logBetas[k]) * std::pow(h, k + 1);
    }
    const double logKPrime = 10.65 - std::log10(alphaCa) - std::log10(alphaY);

    const std::size_t complex = 7; // CaY 2- among the listed species
    ASSERT_EQ(system.species[complex].name, "CaY 2-");
    const ConditionalConstant constant = conditionalConstant(system, 0, 1, complex, 10);
    EXPECT_NEAR(constant.logAlphaMetal, std::log10(alphaCa), 1e-13);
    EXPECT_NEAR(constant.logAlphaLigand, std::log10(alphaY), 1e-13);
    EXPECT_EQ(constant.logAlphaComplex, 0.0);
    EXPECT_NEAR(constant.logKPrime, logKPrime, 1e-13);

    TitrationSetup setup;
    setup.vesselVolume = 25;
    setup.vessel = model.conditions;
    setup.vessel.totals = {0.001, 0, 0};
    setup.vessel.fixedLogFree = {std::nullopt, std::nullopt, -10.0};
    setup.titrantTotals = {0, 0.01, 0};
    const TitrationCurve curve = simulateTitration(system, setup, {0, 1, 2.5, 4});
    const double c = 0.025 / 27.5; // mmol of calcium over the mL at equivalence
    const double kPrime = std::pow(10.0, logKPrime);
    const double x = 2 * c / (1 + std::sqrt(1 + 4 * kPrime * c));
    const Equilibrium& equivalence = curve.points[2];
    const double caPrime = equivalence.concentrations[0] + equivalence.concentrations[3 + 8];
    EXPECT_NEAR(caPrime, x, 1e-11 * x);
    // Before any titrant the calcium is all free or hydroxo, diluted by nothing.
    const Equilibrium& start = curve.points[0];
    EXPECT_NEAR(start.concentrations[0] + start.concentrations[3 + 8], 0.001, 1e-16);
    // After 4 mL: 0.04 mmol of EDTA and 0.025 mmol of calcium in 29 mL.
    EXPECT_NEAR(mixedTotals(setup, 4)[1], 0.04 / 29, 1e-18);
    EXPECT_NEAR(mixedTotals(setup, 4)[0], 0.025 / 29, 1e-18);
}

TEST(ComplexometricTitration, RefusesAVesselWithoutVolume) {
    const ModelFile model = libraryModel("calcium-edta");
    TitrationSetup setup;
    setup.vesselVolume = 0;
    setup.vessel = model.conditions;
    setup.titrantTotals = {0, 0.01, 0};
    EXPECT_EQ(kindOf([&] { simulateTitration(model.system, setup, {0}); }), FailureKind::Value);
    setup.vesselVolume = 25;
    EXPECT_EQ(kindOf([&] { simulateTitration(model.system, setup, {-1}); }), FailureKind::Value);
}

// Davies with a fixed pH holds the activity of H+, not its concentration.
TEST(Davies, FixedPhHoldsTheActivity) {
    ModelFile model = libraryModel("zinc-edta");
    model.conditions.activity = ActivityModel::Davies;
    const Equilibrium got = solveEquilibrium(model.system, model.conditions);
    EXPECT_NEAR(pHOf(model.system, got), 10.0, 1e-13);
    EXPECT_LT(got.logGamma[0], 0.0);
    // Ionic strength from the species as reported.
    const std::vector<Species> table = speciesTable(model.system);
    double ionic = 0;
    for (std::size_t s = 0; s < table.size(); ++s) {
        const int z = formulaCharge(model.system, table[s].coefficients);
        ionic += 0.5 * z * z * got.concentrations[s];
    }
    EXPECT_NEAR(got.ionicStrength, ionic, 1e-13 * ionic);
}

} // namespace
} // namespace corvane::equilibria
