// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/solution.h"
#include "reference_ph.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct HardCase {
    std::string name;
    Solution solution;
};

AcidComponent acid(std::vector<double> pks, double concentration, int charge = 0) {
    return AcidComponent{std::move(pks), charge, concentration};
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

class HardPh : public ::testing::TestWithParam<HardCase> {};

TEST_P(HardPh, IsWithin1e14OfThe50DigitReference) {
    const Solution& s = GetParam().solution;
    const double reference = testing::precisePh(s);
    const double pH = equilibrate(s).pH;
    std::printf("%-28s %.17g %.3g\n", GetParam().name.c_str(), reference, pH - reference);
    EXPECT_NEAR(pH, reference, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HardPh,
    ::testing::Values(
        HardCase{"VeryWeakCationWithItsChloride",
                 mixture({acid({14.74}, 0.0342, 1)}, 0, 0.0342 + 1e-6)},
        HardCase{"ThreeAcids",
                 mixture({acid({0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, 0.01, 2),
                          acid({2.15, 7.20, 12.35}, 0.05), acid({2.34, 9.60}, 0.02, 1)},
                         0.08, 0.01)},
        HardCase{"PhosphateGlycineCitric",
                 mixture({acid({2.15, 7.20, 12.35}, 0.05), acid({2.34, 9.60}, 0.02, 1),
                          acid({3.13, 4.76, 6.40}, 0.03)},
                         0.1, 0.01)},
        HardCase{"StrongAcidAndBaseNearlyEqual", mixture({}, 0.1, 0.1 + 1e-9)},
        HardCase{"Water", mixture({}, 0, 0)}, HardCase{"WaterAtPkw13", mixture({}, 0, 0, 13.0)},
        HardCase{"ConcentratedStrongBase", mixture({}, 10, 0)},
        HardCase{"StrongAcidAsWeak", mixture({acid({-1.5}, 5)}, 0, 0)},
        HardCase{"AmmoniaVeryDilute", mixture({acid({9.25}, 1e-8, 1)}, 0, 0)},
        HardCase{"SodiumAcetate", mixture({acid({4.76}, 0.05)}, 0.05, 0)},
        HardCase{"PhosphateAtItsSecondEquivalence",
                 mixture({acid({2.15, 7.20, 12.35}, 0.1)}, 0.2, 0)},
        HardCase{"EdtaDisodium",
                 mixture({acid({0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, 0.01, 2)}, 0.02, 0.02)},
        HardCase{"SaltsOfThreeAcidsCancel",
                 mixture({acid({9.25}, 0.3, 1), acid({4.76}, 0.17), acid({6.35, 10.33}, 0.011)},
                         0.17 + 0.022, 0.3 + 3e-9)},
        HardCase{"DiluteTrace",
                 mixture({acid({4.76}, 1e-6), acid({2.15, 7.20, 12.35}, 2e-7)}, 0, 1e-7)},
        HardCase{"OutOfOrderPkas", mixture({acid({9.0, 3.0, 11.0}, 0.01, 1)}, 0.013, 0)},
        HardCase{"ChargedAnionAcid", mixture({acid({5.0, 8.0}, 0.01, -2)}, 0, 0.04)}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvane
