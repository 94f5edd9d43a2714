// SPDX-License-Identifier: GPL-3.0-or-later
// The logarithmic concentration diagram against hand calculations.
#include "model/charged_formula.h"
#include "model/failure.h"
#include "model/log_concentration.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

Solution solutionOf(std::vector<AcidComponent> acids,
                    ActivityModel activity = ActivityModel::Ideal) {
    Solution s;
    s.acids = std::move(acids);
    s.activity = activity;
    return s;
}

const AcidComponent acetic{{4.76}, 0, 0.1};
const AcidComponent phosphoric{{2.15, 7.20, 12.35}, 0, 0.1};

// At pH = pKa the two species of a monoprotic acid hold half of it each:
// log10(0.1 / 2) = -1.30103; log [H+] = -4.76 and log [OH-] = 4.76 - 14 = -9.24.
TEST(LogConcentrationDiagram, AceticAcidAtItsPkaHoldsHalfAsEachSpecies) {
    LogConcentrationDiagram diagram(solutionOf({acetic}));
    const LogConcentrationRow row = diagram.at(4.76);
    EXPECT_DOUBLE_EQ(row.logHydrogen, -4.76);
    EXPECT_DOUBLE_EQ(row.logHydroxide, -9.24);
    ASSERT_EQ(row.species.size(), 2u);
    ASSERT_TRUE(row.species[0] && row.species[1]);
    EXPECT_NEAR(*row.species[0], -1.30103, 1e-5);
    EXPECT_NEAR(*row.species[1], -1.30103, 1e-5);
}

// 0.1 M acetic acid: without water's own ions (1e-11 of [H+] here), h^2 + Ka h - Ka C = 0,
// so h = (-Ka + sqrt(Ka^2 + 4 Ka C)) / 2 = 1.3096e-3, pH 2.8829; there the proton condition
// [H+] = [OAc-] puts both lines at log h.
TEST(LogConcentrationDiagram, AceticAcidsOwnPhIsWhereHydrogenMeetsAcetate) {
    const double ka = std::pow(10.0, -4.76);
    const double h = (-ka + std::sqrt(ka * ka + 4 * ka * 0.1)) / 2;
    LogConcentrationDiagram diagram(solutionOf({acetic}));
    EXPECT_NEAR(diagram.equilibrium().pH, -std::log10(h), 1e-7);
    const LogConcentrationRow row = diagram.at(diagram.equilibrium().pH);
    ASSERT_TRUE(row.species[0]);
    EXPECT_NEAR(*row.species[0], row.logHydrogen, 1e-7);
    EXPECT_NEAR(row.logHydrogen, std::log10(h), 1e-7);
    // At pH 2.88 itself the lines are 0.006 apart: acetate is 0.1 x 10^-1.88 / (1 + 10^-1.88).
    const LogConcentrationRow near = diagram.at(2.88);
    EXPECT_NEAR(*near.species[0], std::log10(0.1 * 0.013182567 / 1.013182567), 1e-6);
}

// Phosphoric acid at pH 7.2 = pKa2: H2A- and HA2- are equal, and H3A and A3- lie below them
// by 7.2 - 2.15 = 5.05 and 12.35 - 7.2 = 5.15 decades. Each of the pair is then
// 1 / (2 + 10^-5.05 + 10^-5.15) = 0.4999960 of 0.1 M: log -1.301034.
TEST(LogConcentrationDiagram, PhosphoricAcidAtItsSecondPka) {
    LogConcentrationDiagram diagram(solutionOf({phosphoric}));
    const std::vector<DiagramSpecies>& species = diagram.species();
    ASSERT_EQ(species.size(), 4u);
    const int charges[] = {-3, -2, -1, 0};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(species[k].acid, 0u);
        EXPECT_EQ(species[k].protons, k);
        EXPECT_EQ(species[k].charge, charges[k]);
    }
    const LogConcentrationRow row = diagram.at(7.2);
    const double pair = std::log10(0.1 * 0.4999960);
    ASSERT_TRUE(row.species[0] && row.species[1] && row.species[2] && row.species[3]);
    EXPECT_NEAR(*row.species[1], pair, 1e-6);
    EXPECT_NEAR(*row.species[2], pair, 1e-6);
    EXPECT_NEAR(*row.species[3], pair - 5.05, 1e-6);
    EXPECT_NEAR(*row.species[0], pair - 5.15, 1e-6);
}

// Every pKa is a system point at log C of its acid, acid by acid in entry order.
TEST(LogConcentrationDiagram, SystemPointsAreThePkasAtLogC) {
    LogConcentrationDiagram diagram(solutionOf({phosphoric, AcidComponent{{4.76}, 0, 0.001}}));
    const std::vector<SystemPoint>& points = diagram.systemPoints();
    ASSERT_EQ(points.size(), 4u);
    const SystemPoint expected[] = {
        {0, 1, 2.15, -1}, {0, 2, 7.20, -1}, {0, 3, 12.35, -1}, {1, 1, 4.76, -3}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].acid, expected[i].acid);
        EXPECT_EQ(points[i].pKa, expected[i].pKa);
        EXPECT_DOUBLE_EQ(points[i].pH, expected[i].pH);
        EXPECT_DOUBLE_EQ(points[i].logConcentration, expected[i].logConcentration);
    }
}

// pKa 140 and 150 at 1e-20 M, pH 0: the terms of the sum are 1, 10^150 and 10^290, so
// H2A is 1e-20 M, HA 10^-140 of it (1e-160 M) and A 10^-290 of it, 1e-310 M: below the
// smallest normal double, left out.
TEST(LogConcentrationDiagram, LeavesOutConcentrationsThatUnderflow) {
    LogConcentrationDiagram diagram(solutionOf({AcidComponent{{140, 150}, 0, 1e-20}}));
    const LogConcentrationRow row = diagram.at(0);
    EXPECT_FALSE(row.species[0].has_value());
    ASSERT_TRUE(row.species[1] && row.species[2]);
    EXPECT_NEAR(*row.species[1], -160, 1e-9);
    EXPECT_NEAR(*row.species[2], -20, 1e-12);
    EXPECT_EQ(row.logHydrogen, 0.0);
    EXPECT_FALSE(std::signbit(row.logHydrogen));
}

// Six pKa of 50 at 1 M and pH -10: the plain sum of the fractions overflows (1e300 x 1e60),
// the scaled one does not. H6A holds nearly all (log 0), each species below it 60 decades
// less (Ka / h = 10^-60), down to HA at 10^-300; A at 10^-360 is left out.
TEST(LogConcentrationDiagram, FollowsTheScaledFractionsWhereThePlainSumOverflows) {
    LogConcentrationDiagram diagram(
        solutionOf({AcidComponent{std::vector<double>(6, 50.0), 0, 1}}));
    const LogConcentrationRow row = diagram.at(-10);
    EXPECT_FALSE(row.species[0].has_value());
    for (std::size_t k = 1; k <= 6; ++k) {
        ASSERT_TRUE(row.species[k]) << k;
        EXPECT_NEAR(*row.species[k], -60.0 * static_cast<double>(6 - k), 1e-9) << k;
    }
}

// Over a wide grid, every value is a finite logarithm or left out.
TEST(LogConcentrationDiagram, NeverGivesAnInfinityOrNan) {
    LogConcentrationDiagram diagram(
        solutionOf({AcidComponent{{-5, 0, 5, 10, 15, 20}, 2, 1e-15}, phosphoric}));
    std::vector<double> pHs;
    for (int i = -40; i <= 80; ++i) {
        pHs.push_back(i * 0.5);
    }
    for (const LogConcentrationRow& row : diagram.over(pHs)) {
        EXPECT_TRUE(std::isfinite(row.logHydrogen) && std::isfinite(row.logHydroxide));
        for (const std::optional<double>& value : row.species) {
            if (value) {
                EXPECT_TRUE(std::isfinite(*value)) << "pH " << row.pH;
            }
        }
    }
}

// With Davies activities the pH is -log a(H+) and the lines are those of the solution's own
// ionic strength: its pH is still where [H+] meets [OAc-]. By hand: I = x = [H+] = [OAc-]
// (water's ions aside), the concentration quotient x^2 / (C - x) is Ka / gamma1^2 with
// log gamma1 = -0.509 (sqrt(I) / (1 + sqrt(I)) - 0.3 I), solved by repeating the quadratic.
// [OAc-] = [HAc] where a(H+) = Ka / gamma1, so the system point is at 4.76 + log gamma1;
// and log [H+] = -pH - log gamma1.
TEST(LogConcentrationDiagram, WithDaviesActivitiesCrossesAtTheSolutionsPh) {
    const double ka = std::pow(10.0, -4.76);
    double x = 1e-3;
    double logGamma = 0;
    for (int pass = 0; pass < 50; ++pass) {
        logGamma = -0.509 * (std::sqrt(x) / (1 + std::sqrt(x)) - 0.3 * x);
        const double k = ka / std::pow(10.0, 2 * logGamma);
        x = (-k + std::sqrt(k * k + 4 * k * 0.1)) / 2;
    }
    LogConcentrationDiagram diagram(solutionOf({acetic}, ActivityModel::Davies));
    const double pH = diagram.equilibrium().pH;
    EXPECT_NEAR(pH, -std::log10(x) - logGamma, 1e-6);
    const LogConcentrationRow row = diagram.at(pH);
    ASSERT_TRUE(row.species[0]);
    EXPECT_NEAR(*row.species[0], row.logHydrogen, 1e-7);
    EXPECT_NEAR(row.logHydrogen, std::log10(x), 1e-6);
    ASSERT_EQ(diagram.systemPoints().size(), 1u);
    EXPECT_NEAR(diagram.systemPoints()[0].pH, 4.76 + logGamma, 1e-6);
}

// A solution of strong acid alone has only the lines of water: 0.01 M HCl is at pH 2.
TEST(LogConcentrationDiagram, OfAStrongAcidHasOnlyWatersLines) {
    Solution s;
    s.strongAcid = 0.01;
    LogConcentrationDiagram diagram(s);
    EXPECT_TRUE(diagram.species().empty());
    EXPECT_TRUE(diagram.systemPoints().empty());
    EXPECT_NEAR(diagram.equilibrium().pH, 2.0, 1e-9);
    EXPECT_TRUE(diagram.at(3).species.empty());
}

TEST(LogConcentrationDiagram, RefusesWhatItCannotDraw) {
    const auto kindOf = [](auto&& call) {
        try {
            call();
        } catch (const Failure& failure) {
            return failure.kind();
        }
        ADD_FAILURE() << "no failure";
        return FailureKind::File;
    };
    LogConcentrationDiagram diagram(solutionOf({acetic}));
    EXPECT_EQ(kindOf([&] { diagram.at(std::nan("")); }), FailureKind::Value);
    EXPECT_EQ(kindOf([&] { diagram.at(INFINITY); }), FailureKind::Value);
    EXPECT_EQ(kindOf([&] { diagram.over({}); }), FailureKind::EmptyGrid);
    // log [OH-] = pH - pKw is -2e308 here: beyond the double range, never an infinity drawn.
    Solution extreme = solutionOf({acetic});
    extreme.pKw = 1e308;
    LogConcentrationDiagram far(extreme);
    EXPECT_EQ(kindOf([&] { far.at(-1e308); }), FailureKind::Range);
    EXPECT_EQ(kindOf([] {
                  LogConcentrationDiagram(solutionOf({AcidComponent{{4.76}, 0, 0}}));
              }),
              FailureKind::Value);
}

TEST(SpeciesName, WritesProtonsAndCharge) {
    struct Case {
        std::size_t protons;
        int charge;
        std::string name;
    };
    const Case cases[] = {{3, 0, "H3A"},  {2, -1, "H2A-"}, {1, -2, "HA2-"}, {0, -3, "A3-"},
                          {2, 1, "H2A+"}, {1, 0, "HA"},    {0, 0, "A"},     {6, 2, "H6A2+"}};
    for (const Case& c : cases) {
        EXPECT_EQ(speciesName(c.protons, c.charge), c.name);
    }
}

} // namespace
} // namespace corvane
