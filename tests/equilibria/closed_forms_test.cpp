// SPDX-License-Identifier: GPL-3.0-or-later
// The general solver against systems with an answer known otherwise: an acid written as
// components (the acid-base model's exact pH), a 1:1 complex (its quadratic), silver
// chloride and aluminium hydroxide (their solubility in closed form).
#include "equilibria/equilibrium_solver.h"
#include "model/solution.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace corvane::equilibria {
namespace {

// Phosphoric acid as PO4 3- and H+ with cumulative log beta 12.35, 19.55, 21.70; sodium as
// a component with its free form only, so it counts towards the ionic strength as the
// acid-base model's strong base does.
System phosphate() {
    System system;
    system.components = {{"PO4 3-", -3}, {"H+", 1}, {"Na+", 1}};
    system.species = {{"OH-", {0, -1, 0}, -14.0, ""},
                      {"HPO4 2-", {1, 1, 0}, 12.35, ""},
                      {"H2PO4-", {1, 2, 0}, 19.55, ""},
                      {"H3PO4", {1, 3, 0}, 21.70, ""}};
    return system;
}

struct PhosphateCase {
    double acid; // mol/L of H3PO4
    double base; // mol/L of NaOH
    bool davies;
};

class PhosphateAgainstAcidBase : public ::testing::TestWithParam<PhosphateCase> {};

TEST_P(PhosphateAgainstAcidBase, PhAndFractionsMatch) {
    const PhosphateCase c = GetParam();
    Solution solution;
    solution.acids = {{{21.70 - 19.55, 19.55 - 12.35, 12.35}, 0, c.acid}};
    solution.strongBase = c.base;
    solution.pKw = 14.0;
    solution.activity = c.davies ? corvane::ActivityModel::Davies : corvane::ActivityModel::Ideal;
    const corvane::Equilibrium expected = equilibrate(solution);

    Conditions conditions = emptyConditions(3);
    conditions.totals = {c.acid, 3 * c.acid - c.base, c.base};
    conditions.activity = c.davies ? ActivityModel::Davies : ActivityModel::Ideal;
    const System system = phosphate();
    const Equilibrium got = solveEquilibrium(system, conditions);

    EXPECT_NEAR(pHOf(system, got), expected.pH, 1e-12);
    // speciesTable order: PO4, H+, Na+, OH-, HPO4, H2PO4, H3PO4; fractions by protons bound.
    const std::size_t protonated[] = {0, 4, 5, 6};
    for (std::size_t k = 0; k < 4; ++k) {
        const double fraction = got.concentrations[protonated[k]] / c.acid;
        EXPECT_NEAR(fraction, expected.components[0].fractions[k],
                    1e-12 * std::max(1.0, expected.components[0].fractions[k]))
            << "species with " << k << " protons";
    }
    EXPECT_NEAR(got.ionicStrength, expected.ionicStrength, 1e-12 * expected.ionicStrength);
}

INSTANTIATE_TEST_SUITE_P(
    Phosphate, PhosphateAgainstAcidBase,
    ::testing::Values(PhosphateCase{0.1, 0, false}, PhosphateCase{1e-3, 1.5e-3, false},
                      PhosphateCase{0.05, 0.1, false}, PhosphateCase{0.01, 0.03, false},
                      PhosphateCase{1e-7, 0, false}, PhosphateCase{0.02, 0.03, true},
                      PhosphateCase{0.1, 0, true}));

// M + L = ML with constant K: the free metal is the positive root of
// K m^2 + (1 + K (Lt - Mt)) m - Mt = 0, taken in the form without cancellation.
double freeMetal(double logK, double mt, double lt) {
    const double k = std::pow(10.0, logK);
    const double b = 1 + k * (lt - mt);
    const double root = std::sqrt(b * b + 4 * k * mt);
    return b >= 0 ? 2 * mt / (b + root) : (root - b) / (2 * k);
}

struct ComplexCase {
    double logK;
    double mt;
    double lt;
};

class OneToOneComplex : public ::testing::TestWithParam<ComplexCase> {};

TEST_P(OneToOneComplex, FreeMetalIsTheQuadraticsRoot) {
    const ComplexCase c = GetParam();
    System system;
    system.components = {{"M2+", 2}, {"L2-", -2}};
    system.species = {{"ML", {1, 1}, c.logK, ""}};
    Conditions conditions = emptyConditions(2);
    conditions.totals = {c.mt, c.lt};
    const Equilibrium got = solveEquilibrium(system, conditions);
    const double m = freeMetal(c.logK, c.mt, c.lt);
    // The ligand's free part from the same root, by symmetry of the quadratic.
    const double l = freeMetal(c.logK, c.lt, c.mt);
    EXPECT_NEAR(got.freeConcentrations[0], m, 1e-12 * m);
    EXPECT_NEAR(got.freeConcentrations[1], l, 1e-12 * l);
    EXPECT_NEAR(got.logFree[0], std::log10(m), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Quadratic, OneToOneComplex,
                         ::testing::Values(ComplexCase{3, 1e-3, 1e-3}, ComplexCase{8, 1e-3, 2e-3},
                                           ComplexCase{8, 2e-3, 1e-3},
                                           ComplexCase{16.5, 0.01, 0.01},
                                           ComplexCase{40, 1e-3, 2e-3},   // free metal 1e-40
                                           ComplexCase{40, 1e-250, 1e-3}, // free metal near 1e-287
                                           ComplexCase{0, 1e-300, 1},     // free metal near 5e-301
                                           ComplexCase{-5, 0.5, 0.5}, ComplexCase{25, 1e-6, 1e-6}));

// Silver chloride: Ks = [Ag][Cl] = 10^-9.74, AgCl(aq) log beta 3.31, AgCl2- 5.25.
constexpr double logKsAgCl = -9.74;
constexpr double logBeta1 = 3.31;
constexpr double logBeta2 = 5.25;

System silverChloride() {
    System system;
    system.components = {{"Ag+", 1}, {"Cl-", -1}};
    system.species = {{"AgCl", {1, 1}, logBeta1, ""}, {"AgCl2-", {1, 2}, logBeta2, ""}};
    system.solids = {{"AgCl(s)", {1, 1}, logKsAgCl, ""}};
    return system;
}

TEST(SilverChloride, InWaterDissolvesToTheRootOfItsProduct) {
    // Equal totals: [Ag] = [Cl] + [AgCl2-], so [Cl]^2 (1 + beta2 Ks) = Ks.
    const double ks = std::pow(10.0, logKsAgCl);
    const double beta1 = std::pow(10.0, logBeta1);
    const double beta2 = std::pow(10.0, logBeta2);
    const double chloride = std::sqrt(ks / (1 + beta2 * ks));
    const double silver = ks / chloride;
    const double dissolved = silver + beta1 * ks + beta2 * ks * chloride;
    Conditions conditions = emptyConditions(2);
    conditions.totals = {0.01, 0.01};
    const Equilibrium got = solveEquilibrium(silverChloride(), conditions);
    EXPECT_NEAR(got.freeConcentrations[1], chloride, 1e-12 * chloride);
    EXPECT_NEAR(got.freeConcentrations[0], silver, 1e-12 * silver);
    EXPECT_NEAR(got.precipitated[0], 0.01 - dissolved, 1e-13 * 0.01);
    EXPECT_EQ(got.saturationIndices[0], 0.0);
}

TEST(SilverChloride, SolubilityAgainstFixedChlorideFollowsItsClosedForm) {
    // At fixed free chloride c the saturated solution holds Ks/c + beta1 Ks + beta2 Ks c of
    // silver; with less silver than that in all, nothing precipitates.
    const double ks = std::pow(10.0, logKsAgCl);
    const double beta1 = std::pow(10.0, logBeta1);
    const double beta2 = std::pow(10.0, logBeta2);
    const double totalSilver = 1e-3;
    SpeciationSolver solver(silverChloride());
    for (const double pCl : {0.0, 0.5, 1.0, 2.0, 3.5, 5.0, 6.0, 6.5, 7.0}) {
        SCOPED_TRACE(pCl);
        const double c = std::pow(10.0, -pCl);
        Conditions conditions = emptyConditions(2);
        conditions.totals = {totalSilver, 0};
        conditions.fixedLogFree[1] = -pCl;
        const Equilibrium got = solver.solve(conditions);
        const double saturated = ks / c + beta1 * ks + beta2 * ks * c;
        if (saturated < totalSilver) {
            EXPECT_NEAR(got.freeConcentrations[0], ks / c, 1e-12 * ks / c);
            EXPECT_NEAR(got.precipitated[0], totalSilver - saturated, 1e-12 * totalSilver);
        } else {
            const double silver = totalSilver / (1 + beta1 * c + beta2 * c * c);
            EXPECT_NEAR(got.freeConcentrations[0], silver, 1e-12 * silver);
            EXPECT_EQ(got.precipitated[0], 0.0);
            EXPECT_NEAR(got.saturationIndices[0], std::log10(silver * c / ks), 1e-12);
            EXPECT_LT(got.saturationIndices[0], 0.0);
        }
    }
}

// Gibbsite, Al(OH)3 + 3 H+ = Al3+ + 3 H2O, log *Ks 8.11, with the hydrolysis constants of
// Baes & Mesmer: at fixed pH the saturated solution holds [Al] = *Ks [H]^3 and each
// hydroxo species from it.
TEST(AluminiumHydroxide, DissolvedAluminiumFollowsTheAmphotericClosedForm) {
    System system;
    system.components = {{"Al3+", 3}, {"H+", 1}};
    system.species = {{"OH-", {0, -1}, -14.0, ""},         {"AlOH2+", {1, -1}, -4.97, ""},
                      {"Al(OH)2+", {1, -2}, -9.3, ""},     {"Al(OH)3", {1, -3}, -15.0, ""},
                      {"Al(OH)4-", {1, -4}, -23.0, ""},    {"Al2(OH)2 4+", {2, -2}, -7.7, ""},
                      {"Al3(OH)4 5+", {3, -4}, -13.94, ""}};
    system.solids = {{"Al(OH)3(s)", {1, -3}, 8.11, ""}};
    auto dissolved = [](double pH) {
        const double h = std::pow(10.0, -pH);
        const double al = std::pow(10.0, 8.11) * h * h * h;
        auto term = [&](double logBeta, int metal, int protons) {
            return metal * std::pow(10.0, logBeta) * std::pow(al, metal) * std::pow(h, protons);
        };
        return al + term(-4.97, 1, -1) + term(-9.3, 1, -2) + term(-15.0, 1, -3) +
               term(-23.0, 1, -4) + term(-7.7, 2, -2) + term(-13.94, 3, -4);
    };
    // The minimum of the closed form, by golden-section search on pH 5 to 8.
    double lo = 5;
    double hi = 8;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 200; ++k) {
        const double a = hi - golden * (hi - lo);
        const double b = lo + golden * (hi - lo);
        (dissolved(a) < dissolved(b) ? hi : lo) = (dissolved(a) < dissolved(b) ? b : a);
    }
    const double minimumPh = (lo + hi) / 2;

    const double total = 0.01;
    SpeciationSolver solver(system);
    double smallest = 1;
    double smallestAt = 0;
    for (int k = 0; k <= 500; ++k) {
        const double pH = 4.5 + 0.01 * k;
        Conditions conditions = emptyConditions(2);
        conditions.totals = {total, 0};
        conditions.fixedLogFree[1] = -pH;
        const Equilibrium got = solver.solve(conditions);
        const std::vector<double>& c = got.concentrations;
        // speciesTable order: Al3+, H+, OH-, then the hydroxo species as listed.
        const double inSolution = c[0] + c[3] + c[4] + c[5] + c[6] + 2 * c[7] + 3 * c[8];
        const double expected = dissolved(pH);
        ASSERT_NEAR(inSolution, expected, 1e-12 * expected) << "pH " << pH;
        ASSERT_NEAR(got.precipitated[0], total - expected, 1e-12 * total) << "pH " << pH;
        if (inSolution < smallest) {
            smallest = inSolution;
            smallestAt = pH;
        }
    }
    EXPECT_NEAR(smallestAt, minimumPh, 0.006);
}

} // namespace
} // namespace corvane::equilibria
