// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs at the edges of what the model takes: each finishes, with the pH a hand estimate
// predicts.
#include "model/failure.h"
#include "model/solution.h"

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

// A pH a double cannot hold (water with pKw 1000 is neutral at pH 500) fails clearly rather
// than searching on.
TEST(ExtremeInput, BeyondThePhADoubleCanExpressFails) {
    Solution water;
    water.pKw = 1000;
    try {
        equilibrate(water);
        ADD_FAILURE() << "gave a pH";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Range);
        EXPECT_NE(failure.message().find("balances the charges"), std::string::npos);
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

INSTANTIATE_TEST_SUITE_P(Cases, BeyondDavies,
                         ::testing::Values(
                             // I near 930 mol/L, where the coefficients of charge 12 are 10^20000.
                             BeyondDaviesCase{
                                 "CoefficientsBeyondTheDoubleRange",
                                 {sixPks(-5, 10, -6), sixPks(20, 10, 6), {{4.76}, 0, 10}},
                                 "far outside the range of Davies' equation"},
                             // 30 M of a doubly charged acid: the passes settle only at I = 3.9
                             // mol/L, far beyond where Davies' equation holds.
                             BeyondDaviesCase{"IonicStrengthBeyondTheLimit",
                                              {{{3, 4, 5, 6}, 2, 30}},
                                              "where Davies' equation no longer holds"}),
                         [](const auto& info) { return info.param.name; });

// Inputs no solution can have are refused before any computing, naming the input.
struct ImpossibleCase {
    std::string name;
    Solution solution;
    FailureKind kind;
    std::string named;
};

class ImpossibleSolution : public ::testing::TestWithParam<ImpossibleCase> {};

TEST_P(ImpossibleSolution, FailsNamingTheInput) {
    const ImpossibleCase& c = GetParam();
    try {
        const Equilibrium eq = equilibrate(c.solution);
        ADD_FAILURE() << "gave pH " << eq.pH << " at ionic strength " << eq.ionicStrength;
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), c.kind) << failure.message();
        EXPECT_NE(failure.message().find(c.named), std::string::npos) << failure.message();
    }
}

Solution with(double strongBase, double strongAcid, double pKw = 14,
              ActivityModel activity = ActivityModel::Ideal,
              std::vector<AcidComponent> acids = {}) {
    Solution solution;
    solution.acids = std::move(acids);
    solution.strongBase = strongBase;
    solution.strongAcid = strongAcid;
    solution.pKw = pKw;
    solution.activity = activity;
    return solution;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImpossibleSolution,
    ::testing::Values(
        // Beyond what any solution holds: 60 mol/L (water itself is 55.5).
        ImpossibleCase{"AcidOf1e300", with(0, 0, 14, ideal, {{{4.76}, 0, 1e300}}),
                       FailureKind::Value,
                       "the concentration of acid 1, 1e+300 mol/L, is above 60.0 mol/L"},
        ImpossibleCase{"LargestStrongAcid", with(0, std::numeric_limits<double>::max()),
                       FailureKind::Value, "the strong acid concentration"},
        ImpossibleCase{"StrongBaseJustAbove", with(60.5, 0), FailureKind::Value,
                       "the strong base concentration, 60.5 mol/L"},
        // Water's ion product is below 1: pKw > 0.
        ImpossibleCase{"ZeroPkw", with(0, 0, 0), FailureKind::Value, "pKw, 0.0, is not positive"},
        ImpossibleCase{"NegativePkw", with(0, 0, -5), FailureKind::Value,
                       "pKw, -5.0, is not positive"},
        // 2 M NaCl: I = 2 mol/L, beyond Davies' limit of 1 mol/L.
        ImpossibleCase{"BeyondDaviesLimit", with(2, 2, 14, ActivityModel::Davies),
                       FailureKind::Range, "the ionic strength, 2.0"}),
    [](const auto& info) { return info.param.name; });

// Between Davies' range and its limit the result stands, with a warning naming the ionic
// strength: 0.7 M NaCl, a(H+) = a(OH-) keeps the pH at 7, and I = 0.7 + ([H+] + [OH-]) / 2
// = 0.7 + 1e-7 / gamma1, log gamma1 = -0.509 (0.83666 / 1.83666 - 0.21) = -0.12497:
// I = 0.70000013. At 0.1 M there is nothing to warn of.
TEST(DaviesRange, BeyondHalfMolarTheResultCarriesAWarning) {
    const Equilibrium strong = equilibrate(with(0.7, 0.7, 14, ActivityModel::Davies));
    EXPECT_NEAR(strong.pH, 7.0, 1e-9);
    ASSERT_EQ(strong.warnings.size(), 1u);
    EXPECT_NE(strong.warnings[0].find("ionic strength, 0.70000013"), std::string::npos)
        << strong.warnings[0];
    EXPECT_NE(strong.warnings[0].find("Davies"), std::string::npos);
    EXPECT_TRUE(equilibrate(with(0.1, 0.1, 14, ActivityModel::Davies)).warnings.empty());
    EXPECT_TRUE(equilibrate(with(0.7, 0.7)).warnings.empty()); // ideal: no coefficients
}

} // namespace
} // namespace corvane
