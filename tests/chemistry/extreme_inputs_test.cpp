// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs at the edges of what the model takes: each finishes, with the pH a hand estimate
// predicts.
#include "failure.h"
#include "solution.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct ExtremeCase {
    std::string name;
    std::vector<AcidComponent> acids;
    ActivityModel activity;
    double pH;
    double tolerance;
};

class ExtremeInput : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeInput, GivesTheEstimatedPh) {
    const ExtremeCase& c = GetParam();
    Solution solution;
    solution.acids = c.acids;
    solution.activity = c.activity;
    const Equilibrium eq = equilibrate(solution);
    EXPECT_NEAR(eq.pH, c.pH, c.tolerance);
}

AcidComponent sixPks(double pK, double concentration, int charge) {
    return AcidComponent{std::vector<double>(6, pK), charge, concentration};
}

constexpr ActivityModel ideal = ActivityModel::Ideal;

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeInput,
    ::testing::Values(
        // pKa -5: fully dissociated, h = C.
        ExtremeCase{"PkaMinusFive", {{{-5}, 0, 0.1}}, ideal, 1.0, 1e-5},
        // pKa 20: Ka C = 1e-21 is nothing beside Kw.
        ExtremeCase{"PkaTwenty", {{{20}, 0, 0.1}}, ideal, 7.0, 1e-6},
        // C 1e-12: water.
        ExtremeCase{"PicomolarAcid", {{{4.76}, 0, 1e-12}}, ideal, 7.0, 1e-4},
        // C 10: h = sqrt(Ka C) = sqrt(1.7378e-4) = 0.013183, pH 1.8800.
        ExtremeCase{"TenMolarAcetic", {{{4.76}, 0, 10}}, ideal, 1.8800, 1e-3},
        // Three acids fully deprotonated at charge -12 each: 360 M of negative charge,
        // less what the first protonation takes back (h 10^-5 = 3.6e-3 of each 10 M):
        // h = 360 - 0.108, pH -log10(359.89) = -2.5562.
        ExtremeCase{"ThreeAcidsAtChargeMinusTwelve",
                    {sixPks(-5, 10, -6), sixPks(-5, 10, -6), sixPks(-5, 10, -6)},
                    ideal,
                    -2.5562,
                    1e-3},
        // Three acids fully protonated at charge +6: 180 M of positive charge, less what
        // the first deprotonation takes back at pH 16.26 (10^-3.74 of each 10 M, 0.0055 M):
        // [OH-] = 179.9945, pH 14 + log10(179.9945) = 16.2553.
        ExtremeCase{"ThreeAcidsAtChargePlusSix",
                    {sixPks(20, 10, 6), sixPks(20, 10, 6), sixPks(20, 10, 6)},
                    ideal,
                    16.2553,
                    1e-3},
        ExtremeCase{"SixPkaTwentyPicomolar", {sixPks(20, 1e-12, 0)}, ideal, 7.0, 1e-4},
        // With activities the water equilibrium still gives a(H+) = a(OH-) = 10^-7.
        ExtremeCase{
            "PicomolarAcidWithActivities", {{{4.76}, 0, 1e-12}}, ActivityModel::Davies, 7.0, 1e-4}),
    [](const auto& info) { return info.param.name; });

// Inputs whose pH a double cannot hold fail clearly rather than searching on.
TEST(ExtremeInput, BeyondThePhADoubleCanExpressFails) {
    Solution base;
    base.strongBase = 1e308; // pH 14 + 308
    Solution water;
    water.pKw = 1000; // pH 500
    for (const Solution& s : {base, water}) {
        try {
            equilibrate(s);
            ADD_FAILURE() << "gave a pH";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), FailureKind::Range);
            EXPECT_NE(failure.message().find("balances the charges"), std::string::npos);
        }
    }
}

// Far outside Davies' range the activities either leave the double range or never settle;
// either way the failure names the ionic strength instead of looping or giving a pH.
struct BeyondDaviesCase {
    std::string name;
    std::vector<AcidComponent> acids;
    std::string says;
};

class BeyondDavies : public ::testing::TestWithParam<BeyondDaviesCase> {};

TEST_P(BeyondDavies, FailsNamingTheIonicStrength) {
    Solution solution;
    solution.acids = GetParam().acids;
    solution.activity = ActivityModel::Davies;
    try {
        equilibrate(solution);
        ADD_FAILURE() << "gave a pH";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Range);
        EXPECT_NE(failure.message().find("ionic strength"), std::string::npos);
        EXPECT_NE(failure.message().find(GetParam().says), std::string::npos) << failure.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BeyondDavies,
    ::testing::Values(
        // I near 930 mol/L, where the coefficients of charge 12 are 10^20000.
        BeyondDaviesCase{"CoefficientsBeyondTheDoubleRange",
                         {sixPks(-5, 10, -6), sixPks(20, 10, 6), {{4.76}, 0, 10}},
                         "far outside the range of Davies' equation"},
        // 30 M of a doubly charged acid: the passes do not settle, near I = 5.5 mol/L.
        BeyondDaviesCase{
            "IonicStrengthThatNeverSettles", {{{3, 4, 5, 6}, 2, 30}}, "did not settle"}),
    [](const auto& info) { return info.param.name; });

struct BeyondRangeCase {
    std::string name;
    Solution solution;
    std::string named;
};

class BeyondTheDoubleRange : public ::testing::TestWithParam<BeyondRangeCase> {};

TEST_P(BeyondTheDoubleRange, FailsWithRangeInsteadOfAnAnswer) {
    const BeyondRangeCase& c = GetParam();
    try {
        const Equilibrium eq = equilibrate(c.solution);
        ADD_FAILURE() << "gave pH " << eq.pH << " at ionic strength " << eq.ionicStrength;
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Range);
        EXPECT_NE(failure.message().find(c.named), std::string::npos) << failure.message();
    }
}

Solution strongAcidOnly(double concentration) {
    Solution solution;
    solution.strongAcid = concentration;
    return solution;
}

// 6 x 2^1020 mol/L of a cation of charge +6 with no protons to lose, balanced exactly by as
// much strong acid: I = (36 x 2^1020 + 6 x 2^1020) / 2 = 21 x 2^1020 = 2.36e308.
Solution hexavalentCationAndStrongAcid() {
    const double c = std::ldexp(1.0, 1020);
    Solution solution;
    solution.acids = {AcidComponent{{}, 6, c}};
    solution.strongAcid = 6 * c;
    return solution;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BeyondTheDoubleRange,
    ::testing::Values(
        // The largest double of HCl needs [H+] = 1.8e308, pH -308.25, below the lowest pH
        // searched (-300): there is no root, though the sum of both sides overflows there.
        BeyondRangeCase{"LargestStrongAcid", strongAcidOnly(std::numeric_limits<double>::max()),
                        "no pH between"},
        // The largest double is 1.8e308.
        BeyondRangeCase{"IonicStrength", hexavalentCationAndStrongAcid(), "ionic strength"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvane
