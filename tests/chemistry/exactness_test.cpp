// SPDX-License-Identifier: GPL-3.0-or-later
// The pH to 1e-14 against a 50-digit reference (reference_ph.h) on cases where the balance
// is hard to evaluate in doubles: large terms that cancel (a salt's counter-ion against its
// acid, strong acid against strong base), a root where the buffer capacity is small against
// the species present, very dilute and very concentrated solutions, pKa values out of order
// or far apart; along a titration too, where each point starts from the one before.

#include "model/charge_balance.h"
#include "model/solution.h"
#include "model/titration.h"
#include "reference_ph.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::Precise;

struct HardCase {
    std::string name;
    Solution solution;
};

AcidComponent acid(std::vector<double> pks, double concentration, int charge = 0) {
    return AcidComponent{std::move(pks), charge, concentration};
}

// A salt: the acid with the Na+ (positive) or Cl- (negative) each molecule brought along.
AcidComponent salt(std::vector<double> pks, double concentration, int charge, double spectators) {
    return AcidComponent{std::move(pks), charge, concentration, spectators};
}

Solution mixture(std::vector<AcidComponent> acids, double base, double strongAcid,
                 double pKw = 14) {
    Solution s;
    s.acids = std::move(acids);
    s.strongBase = base;
    s.strongAcid = strongAcid;
    s.pKw = pKw;
    return s;
}

const std::vector<double> edta = {0.0, 1.5, 2.0, 2.66, 6.16, 10.24};
const std::vector<double> phosphoric = {2.15, 7.20, 12.35};

class HardPh : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardPh, IsWithin1e14OfThe50DigitReference) {
    const Solution& s = GetParam().solution;
    EXPECT_NEAR(equilibrate(s).pH, testing::precisePh(s), 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HardPh,
    ::testing::Values(
        // NH4Cl-like: C z alpha of the cation against its chloride, 1e-6 M of HCl left over.
        HardCase{"VeryWeakCationWithItsChloride",
                 mixture({acid({14.74}, 0.0342, 1)}, 0, 0.0342 + 1e-6)},
        HardCase{"ThreeAcids",
                 mixture({acid(edta, 0.01, 2), acid(phosphoric, 0.05), acid({2.34, 9.60}, 0.02, 1)},
                         0.08, 0.01)},
        HardCase{"PhosphateGlycineCitric",
                 mixture({acid(phosphoric, 0.05), acid({2.34, 9.60}, 0.02, 1),
                          acid({3.13, 4.76, 6.40}, 0.03)},
                         0.1, 0.01)},
        HardCase{"StrongAcidAndBaseNearlyEqual", mixture({}, 0.1, 0.1 + 1e-9)},
        HardCase{"Water", mixture({}, 0, 0)}, HardCase{"WaterAtPkw13", mixture({}, 0, 0, 13.0)},
        HardCase{"ConcentratedStrongBase", mixture({}, 10, 0)},
        HardCase{"StrongAcidAsWeak", mixture({acid({-1.5}, 5)}, 0, 0)},
        HardCase{"AmmoniaVeryDilute", mixture({acid({9.25}, 1e-8, 1)}, 0, 0)},
        HardCase{"SodiumAcetate", mixture({acid({4.76}, 0.05)}, 0.05, 0)},
        HardCase{"PhosphateAtItsSecondEquivalence", mixture({acid(phosphoric, 0.1)}, 0.2, 0)},
        HardCase{"EdtaDisodium", mixture({acid(edta, 0.01, 2)}, 0.02, 0.02)},
        HardCase{"SaltsOfThreeAcidsCancel",
                 mixture({acid({9.25}, 0.3, 1), acid({4.76}, 0.17), acid({6.35, 10.33}, 0.011)},
                         0.17 + 0.022, 0.3 + 3e-9)},
        HardCase{"DiluteTrace", mixture({acid({4.76}, 1e-6), acid(phosphoric, 2e-7)}, 0, 1e-7)},
        HardCase{"OutOfOrderPkas", mixture({acid({9.0, 3.0, 11.0}, 0.01, 1)}, 0.013, 0)},
        HardCase{"PkasFarApart", mixture({acid({-150, 20, 200}, 0.01)}, 0.015, 0)},
        HardCase{"ChargedAnionAcid", mixture({acid({5.0, 8.0}, 0.01, -2)}, 0, 0.04)},
        // The same cation as a salt beside 1e-6 M of HCl typed apart: 0.0342 + 1e-6 is never
        // rounded, and its chloride never summed against the cation's charge.
        HardCase{"CationChlorideBesideTraceHcl", mixture({salt({14.74}, 0.0342, 1, -1)}, 0, 1e-6)},
        HardCase{"AmmoniumChloride", mixture({salt({9.25}, 0.1, 1, -1)}, 0, 0)},
        HardCase{"AmmoniumChlorideBesideTraceBase", mixture({salt({9.25}, 0.1, 1, -1)}, 3e-9, 0)},
        HardCase{"DisodiumHydrogenphosphate", mixture({salt(phosphoric, 0.1, 0, 2)}, 0, 0)},
        HardCase{"DisodiumHydrogenphosphateBesideTraceHcl",
                 mixture({salt(phosphoric, 0.05, 0, 2)}, 0, 1e-9)},
        HardCase{"TrisodiumPhosphateConcentrated", mixture({salt(phosphoric, 1.5, 0, 3)}, 0, 0)},
        HardCase{"SodiumAcetateBesideTraceHcl", mixture({salt({4.76}, 0.05, 0, 1)}, 0, 1e-8)},
        // A +2 cation: ethylenediammonium dichloride, and EDTA as Na2H2Y from H6Y2+.
        HardCase{"EthylenediammoniumDichloride", mixture({salt({6.85, 9.93}, 0.02, 2, -2)}, 0, 0)},
        HardCase{"DisodiumEdtaAsSalt", mixture({salt(edta, 0.01, 2, 2)}, 0, 0)},
        HardCase{"DicationWithTraceBaseAndAcid",
                 mixture({salt({6.85, 9.93}, 0.02, 2, -2)}, 1e-7, 2e-7)},
        // Borax, 4 boric acid and 2 Na+ per unit: half a sodium per acid molecule.
        HardCase{"Borax", mixture({salt({9.24}, 0.04, 0, 0.5)}, 0, 0)},
        HardCase{"SaltsBesideEachOther",
                 mixture({salt({9.25}, 0.3, 1, -1), salt({4.76}, 0.17, 0, 1),
                          salt({6.35, 10.33}, 0.011, 0, 2)},
                         0, 3e-9)}),
    [](const auto& info) { return info.param.name; });

// Every point of a curve, however it was started, to the same 1e-14: 20 mL of 0.1 M
// phosphoric acid with 0.1 M NaOH, through all three equivalence points and past them.
TEST(HardPh, HoldsAlongATitration) {
    TitrationSetup setup;
    setup.sample.acids = {acid(phosphoric, 0.1)};
    setup.sampleVolume = 20;
    setup.titrantConcentration = 0.1;
    const std::vector<double> volumes = volumeGrid(80, 161);
    const std::vector<TitrationPoint> curve = titrationCurve(setup, volumes);
    for (const TitrationPoint& point : curve) {
        EXPECT_NEAR(point.pH, testing::precisePh(mixtureAt(setup, point.volume)), 1e-14)
            << "at " << point.volume << " mL";
    }
}

// Titrations of salts, each acid's counter-ions diluted with it, at every point of the curve.
struct TitrationCase {
    std::string name;
    TitrationSetup setup;
    double finalVolume;
};

TitrationSetup strongTitration(Solution sample, Titrant titrant, double concentration) {
    TitrationSetup setup;
    setup.sample = std::move(sample);
    setup.sampleVolume = 20;
    setup.titrant = titrant;
    setup.titrantConcentration = concentration;
    return setup;
}

TitrationSetup solutionTitration(Solution sample, Solution titrant) {
    TitrationSetup setup;
    setup.sample = std::move(sample);
    setup.sampleVolume = 20;
    setup.titrant = Titrant::Solution;
    setup.titrantSolution = std::move(titrant);
    return setup;
}

class SaltTitration : public ::testing::TestWithParam<TitrationCase> {};

TEST_P(SaltTitration, IsWithin1e14OfThe50DigitReferenceAtEveryPoint) {
    const TitrationCase& c = GetParam();
    const std::vector<double> volumes = volumeGrid(c.finalVolume, 81);
    const std::vector<TitrationPoint> curve = titrationCurve(c.setup, volumes);
    for (const TitrationPoint& point : curve) {
        EXPECT_NEAR(point.pH, testing::precisePh(mixtureAt(c.setup, point.volume)), 1e-14)
            << "at " << point.volume << " mL";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaltTitration,
    ::testing::Values(
        TitrationCase{
            "AmmoniumChlorideWithBase",
            strongTitration(mixture({salt({9.25}, 0.1, 1, -1)}, 0, 1e-6), Titrant::StrongBase, 0.1),
            40},
        TitrationCase{"SodiumCarbonateWithAcid",
                      strongTitration(mixture({salt({6.35, 10.33}, 0.05, 0, 2)}, 0, 0),
                                      Titrant::StrongAcid, 0.1),
                      30},
        TitrationCase{"DicationWithBase",
                      strongTitration(mixture({salt({6.85, 9.93}, 0.02, 2, -2)}, 0, 0),
                                      Titrant::StrongBase, 0.05),
                      25},
        TitrationCase{"AceticAcidWithSodiumCarbonateSolution",
                      solutionTitration(mixture({acid({4.76}, 0.1)}, 0, 0),
                                        mixture({salt({6.35, 10.33}, 0.1, 0, 2)}, 0, 0)),
                      30}),
    [](const auto& info) { return info.param.name; });

// The sides of the balance and their slopes, which Newton's method steps by, against the
// 50-digit balance and its derivative (a central difference 1e-20 pH units wide, exact to
// far below a double), at pH values inside and far outside the pKa values.
struct SlopeCase {
    std::string name;
    Solution solution;
};

class BalanceSlopesOf : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(BalanceSlopesOf, MatchThe50DigitBalanceAndItsDerivative) {
    const Solution& s = GetParam().solution;
    ChargeBalance balance(s);
    for (double pH : {-3.0, 0.5, 4.3, 7.0, 9.9, 13.2, 17.0, 150.0}) {
        const BalanceSlopes slopes = balance.slopes(pH);
        const double scale = slopes.sides.positive + slopes.sides.negative;
        const Precise at(pH);
        EXPECT_NEAR(slopes.sides.difference(), static_cast<double>(testing::preciseBalance(s, at)),
                    1e-14 * scale)
            << "at pH " << pH;
        const Precise step("1e-20");
        const double derivative = static_cast<double>(
            (testing::preciseBalance(s, at + step) - testing::preciseBalance(s, at - step)) /
            (2 * step));
        const double slopeScale = std::fabs(slopes.positiveByPh) + std::fabs(slopes.negativeByPh);
        EXPECT_NEAR(slopes.positiveByPh - slopes.negativeByPh, derivative, 1e-12 * slopeScale)
            << "at pH " << pH;
        // The references the root finder moves to change the split, never the balance.
        balance.chooseReferencesAt(pH);
        const BalanceSides moved = balance.sides(pH);
        EXPECT_NEAR(moved.difference(), slopes.sides.difference(), 1e-14 * scale) << "at pH " << pH;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BalanceSlopesOf,
    ::testing::Values(
        SlopeCase{"ThreeAcids", mixture({acid(edta, 0.01, 2), acid(phosphoric, 0.05),
                                         acid({2.34, 9.60}, 0.02, 1)},
                                        0.08, 0.01)},
        SlopeCase{"OutOfOrderPkas", mixture({acid({9.0, 3.0, 11.0}, 0.01, 1)}, 0.013, 0)},
        SlopeCase{"PkasFarApart", mixture({acid({-150, 20, 200}, 0.01)}, 0.015, 0)},
        SlopeCase{"NoAcid", mixture({}, 0.001, 0)},
        SlopeCase{"Salts",
                  mixture({salt({9.25}, 0.3, 1, -1), salt(phosphoric, 0.05, 0, 2)}, 0, 1e-6)}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvane
