// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/buffer_capacity.h"
#include "model/failure.h"
#include "reference_balance.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Solution withAcids(std::vector<AcidComponent> acids, double base = 0, double strongAcid = 0) {
    Solution solution;
    solution.acids = std::move(acids);
    solution.strongBase = base;
    solution.strongAcid = strongAcid;
    return solution;
}

// ---- beta against the slope of the titration function ------------------------------------
//
// The strong base that brings a solution to pH p is, from the charge balance,
//   C_B(p) = [OH-] + C_S - [H+] - sum_i C_i sum_K z_iK alpha_iK(p),
// with alpha_K = 10^(S_K - K p) / sum_J 10^(S_J - K p) and S_K the sum of the last K pKa
// values, all in long double here. beta is its derivative, taken by a central difference.
long double baseToReach(const Solution& s, long double pH) {
    return std::pow(10.0L, pH - 14) + s.strongAcid - std::pow(10.0L, -pH) -
           testing::referenceAcidCharge(s, pH);
}

struct SlopeCase {
    std::string name;
    Solution solution;
};

class BufferCapacity : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(BufferCapacity, IsTheSlopeOfTheBaseNeededAgainstPh) {
    const Solution& s = GetParam().solution;
    for (double pH = 1.0; pH <= 13.0; pH += 0.5) {
        const long double step = 1e-5L;
        const long double slope =
            (baseToReach(s, pH + step) - baseToReach(s, pH - step)) / (2 * step);
        EXPECT_NEAR(bufferCapacity(s, pH), static_cast<double>(slope), 1e-7 * slope) << "pH " << pH;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferCapacity,
    ::testing::Values(
        SlopeCase{"Water", withAcids({})}, SlopeCase{"Acetic", withAcids({{{4.76}, 0, 0.1}})},
        SlopeCase{"PhosphateAndGlycine",
                  withAcids({{{2.15, 7.20, 12.35}, 0, 0.05}, {{2.34, 9.60}, 1, 0.02}}, 0.03, 0.01)},
        SlopeCase{"Edta", withAcids({{{0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, 2, 0.01}})}),
    [](const auto& info) { return info.param.name; });

// ---- Textbook values ---------------------------------------------------------------------

TEST(BufferCapacity, MatchesHandValues) {
    // Water: ln 10 ([H+] + [OH-]) = 2.302585 x 2e-7.
    EXPECT_NEAR(bufferCapacity(withAcids({}), 7.0), 4.605170e-7, 1e-12);
    // 0.1 M acetic acid at pH = pKa: ln 10 (C alpha0 alpha1 + h + w)
    // = 2.302585 x (0.025 + 1.7378e-5 + 5.8e-10) = 0.0576046, its maximum.
    const Solution acetic = withAcids({{{4.76}, 0, 0.1}});
    EXPECT_NEAR(bufferCapacity(acetic, 4.76), 0.0576046, 1e-7);
    EXPECT_LT(bufferCapacity(acetic, 4.66), bufferCapacity(acetic, 4.76));
    EXPECT_LT(bufferCapacity(acetic, 4.86), bufferCapacity(acetic, 4.76));
}

struct ProtonsCase {
    std::string name;
    AcidComponent acid;
    double pH;
    double expected;
    double tolerance;
};

class MeanBoundProtons : public ::testing::TestWithParam<ProtonsCase> {};

TEST_P(MeanBoundProtons, MatchesHandValues) {
    const ProtonsCase& c = GetParam();
    EXPECT_NEAR(meanBoundProtons(c.acid, c.pH), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeanBoundProtons,
    ::testing::Values(
        // Monoprotic: nbar = h / (h + Ka).
        ProtonsCase{"AtPka", {{4.76}, 0, 0.1}, 4.76, 0.5, 1e-15},
        ProtonsCase{"OneBelowPka", {{4.76}, 0, 0.1}, 3.76, 10.0 / 11.0, 1e-15},
        ProtonsCase{"OneAbovePka", {{4.76}, 0, 0.1}, 5.76, 1.0 / 11.0, 1e-15},
        // Half-way between two pKa the neighbours are equal, alpha2 = alpha0: nbar = 1.
        ProtonsCase{"GlycineIsoelectric", {{2.34, 9.60}, 1, 0.1}, 5.97, 1.0, 1e-14},
        // At pKa2 of phosphoric acid [H2PO4-] = [HPO4 2-], with e1 = 10^(2.15 - 7.2) of H3PO4
        // and e3 = 10^(7.2 - 12.35) of PO4 3- beside them: nbar = (3 e1 + 2 + 1) / (2 + e1 + e3)
        // = 1.5 + 0.75 (e1 - e3) / (1 + (e1 + e3) / 2) = 1.5 + 0.75 x 1.83300e-6.
        ProtonsCase{"PhosphateAtPka2", {{2.15, 7.20, 12.35}, 0, 0.1}, 7.20, 1.50000137475, 1e-10},
        // Far below every pKa all six protons are bound, even where 10^(120 + 6 x 50)
        // leaves the double range; far above, none.
        ProtonsCase{
            "SixProtonsAtPhMinusFifty", {std::vector<double>(6, 20.0), 0, 1}, -50, 6.0, 1e-12},
        ProtonsCase{"NoneAtPhOneHundred", {std::vector<double>(6, 20.0), 0, 1}, 100, 0.0, 1e-12}),
    [](const auto& info) { return info.param.name; });

TEST(BufferCurve, GivesEveryPointAsTheSingleCallsDo) {
    const Solution s = withAcids({{{2.15, 7.20, 12.35}, 0, 0.05}, {{4.76}, 0, 0.1}}, 0.02);
    const std::vector<double> pHs{2.0, 4.76, 7.2, 11.0};
    const std::vector<BufferPoint> curve = bufferCurve(s, pHs);
    ASSERT_EQ(curve.size(), pHs.size());
    for (std::size_t i = 0; i < pHs.size(); ++i) {
        EXPECT_EQ(curve[i].pH, pHs[i]);
        EXPECT_EQ(curve[i].capacity, bufferCapacity(s, pHs[i]));
        ASSERT_EQ(curve[i].meanProtons.size(), 2u);
        EXPECT_EQ(curve[i].meanProtons[0], meanBoundProtons(s.acids[0], pHs[i]));
        EXPECT_EQ(curve[i].meanProtons[1], meanBoundProtons(s.acids[1], pHs[i]));
    }
}

TEST(BufferCurve, RefusesAnEmptyGridANanPhAndABadSolution) {
    const Solution s = withAcids({{{4.76}, 0, 0.1}});
    const std::vector<double> none;
    const std::vector<double> withNan{4.0, nan};
    struct Case {
        std::function<void()> call;
        FailureKind kind;
        std::string named;
    };
    for (const Case& c :
         {Case{[&] { bufferCurve(s, none); }, FailureKind::EmptyGrid, "no pH values"},
          Case{[&] { bufferCurve(s, withNan); }, FailureKind::Value, "pH"},
          Case{[&] { bufferCapacity(s, nan); }, FailureKind::Value, "pH"},
          Case{[&] {
                   bufferCapacity(withAcids({{{4.76}, 9, 0.1}}), 7);
               },
               FailureKind::Value, "charge of acid 1"},
          Case{[&] {
                   meanBoundProtons({{nan}, 0, 0.1}, 7);
               },
               FailureKind::Value, "pKa1"},
          Case{[&] {
                   meanBoundProtons({{4.76}, 0, 0.1}, nan);
               },
               FailureKind::Value, "pH"}}) {
        try {
            c.call();
            ADD_FAILURE() << "accepted: " << c.named;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), c.kind);
            EXPECT_NE(failure.message().find(c.named), std::string::npos) << failure.message();
        }
    }
}

} // namespace
} // namespace corvane
