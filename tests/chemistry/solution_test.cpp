// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"
#include "model/solution.h"
#include "reference_balance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

AcidComponent acid(std::vector<double> pks, double concentration, int charge = 0) {
    return AcidComponent{std::move(pks), charge, concentration};
}

// ---- A monoprotic acid against the exact cubic in [H+] ----------------------------------
//
// HA (charge z) and A (charge z - 1) at total C, with strong base Cb and strong acid Cs.
// Since z alpha1 + (z - 1) alpha0 = z - alpha0 and alpha0 = Ka / (h + Ka), the balance is
//   h + b - C Ka / (h + Ka) - Kw / h = 0,   b = Cb - Cs + z C,
// and multiplied by h (h + Ka) > 0:
//   h^3 + (Ka + b) h^2 + (b Ka - C Ka - Kw) h - Ka Kw = 0.
// The left side of the balance rises strictly with h, so the cubic has one positive root;
// bisection on log h in long double finds it independently of the code under test.
struct MonoproticCase {
    double pKa, concentration;
    int charge;
    double strongBase, strongAcid;
};

long double cubicPh(const MonoproticCase& c) {
    const long double ka = std::pow(10.0L, -static_cast<long double>(c.pKa));
    const long double kw = 1e-14L;
    const long double b = static_cast<long double>(c.strongBase) - c.strongAcid +
                          static_cast<long double>(c.charge) * c.concentration;
    const long double C = c.concentration;
    const auto cubic = [&](long double h) {
        return ((h + (ka + b)) * h + (b * ka - C * ka - kw)) * h - ka * kw;
    };
    long double low = -30, high = 5; // log10 h
    for (int i = 0; i < 200; ++i) {
        const long double mid = (low + high) / 2;
        (cubic(std::pow(10.0L, mid)) < 0 ? low : high) = mid;
    }
    return -(low + high) / 2;
}

class MonoproticCubic : public ::testing::TestWithParam<MonoproticCase> {};

TEST_P(MonoproticCubic, MatchesTheRootOfTheCubic) {
    const MonoproticCase& c = GetParam();
    Solution solution;
    solution.acids = {acid({c.pKa}, c.concentration, c.charge)};
    solution.strongBase = c.strongBase;
    solution.strongAcid = c.strongAcid;
    EXPECT_NEAR(equilibrate(solution).pH, static_cast<double>(cubicPh(c)), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonoproticCubic,
    ::testing::Values(MonoproticCase{4.76, 0.1, 0, 0, 0},      // acetic acid
                      MonoproticCase{4.76, 1e-6, 0, 0, 0},     // so dilute water matters
                      MonoproticCase{4.76, 10, 0, 0, 0},       // concentrated
                      MonoproticCase{4.76, 0.1, 0, 0.05, 0},   // half neutralised
                      MonoproticCase{4.76, 0.05, 0, 0.05, 0},  // sodium acetate
                      MonoproticCase{4.76, 0.1, 0, 0.2, 0},    // excess base
                      MonoproticCase{9.25, 0.1, 1, 0, 0.1},    // ammonium chloride
                      MonoproticCase{9.25, 0.1, 1, 0, 0},      // ammonia
                      MonoproticCase{9.25, 0.02, 1, 0, 0.05},  // ammonium with excess HCl
                      MonoproticCase{-1.5, 0.1, 0, 0, 0},      // a strong acid
                      MonoproticCase{12.5, 0.01, -1, 0.01, 0}, // a very weak anion acid
                      MonoproticCase{7.0, 1e-3, 0, 1e-3, 1e-3}));

// ---- Several polyprotic acids against a bisection of the balance written out here ---------
//
// The balance h - Kw / h + C_B - C_S + sum_i C_i sum_K z_iK alpha_iK, evaluated in long
// double (reference_balance.h) and bisected on the pH 200 times.
long double bisectedPh(const Solution& s) {
    const auto balance = [&s](long double pH) {
        return std::pow(10.0L, -pH) - std::pow(10.0L, pH - 14) + s.strongBase -
               static_cast<long double>(s.strongAcid) + testing::referenceAcidCharge(s, pH);
    };
    long double low = -5, high = 20;
    for (int i = 0; i < 200; ++i) {
        const long double mid = (low + high) / 2;
        (balance(mid) > 0 ? low : high) = mid;
    }
    return (low + high) / 2;
}

struct MixtureCase {
    std::string name;
    Solution solution;
};

class SeveralAcids : public ::testing::TestWithParam<MixtureCase> {};

TEST_P(SeveralAcids, MatchTheBisectedBalance) {
    const Solution& s = GetParam().solution;
    EXPECT_NEAR(equilibrate(s).pH, static_cast<double>(bisectedPh(s)), 1e-13);
}

Solution mixture(std::vector<AcidComponent> acids, double base, double strongAcid) {
    Solution s;
    s.acids = std::move(acids);
    s.strongBase = base;
    s.strongAcid = strongAcid;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralAcids,
    ::testing::Values(
        MixtureCase{"PhosphateGlycineCitric",
                    mixture({acid({2.15, 7.20, 12.35}, 0.05), acid({2.34, 9.60}, 0.02, 1),
                             acid({3.13, 4.76, 6.40}, 0.03)},
                            0.1, 0.01)},
        MixtureCase{"EdtaHalfNeutralised",
                    mixture({acid({0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, 0.01, 2)}, 0.05, 0)},
        MixtureCase{"CarbonateAndAmmonium",
                    mixture({acid({6.35, 10.33}, 0.02), acid({9.25}, 0.05, 1)}, 0.04, 0.05)},
        MixtureCase{"DiluteTrace",
                    mixture({acid({4.76}, 1e-6), acid({2.15, 7.20, 12.35}, 2e-7)}, 0, 1e-7)},
        MixtureCase{"ChargedAnionAcid", mixture({acid({5.0, 8.0}, 0.01, -2)}, 0, 0.04)}),
    [](const auto& info) { return info.param.name; });

// ---- Textbook values ---------------------------------------------------------------------

struct TextbookCase {
    std::string name;
    Solution solution;
    double pH;
    double tolerance;
};

std::string caseName(const ::testing::TestParamInfo<TextbookCase>& info) {
    return info.param.name;
}

class TextbookPh : public ::testing::TestWithParam<TextbookCase> {};

TEST_P(TextbookPh, IsReproduced) {
    const TextbookCase& c = GetParam();
    EXPECT_NEAR(equilibrate(c.solution).pH, c.pH, c.tolerance);
}

Solution withAcids(std::vector<AcidComponent> acids, double base = 0, double strongAcid = 0,
                   double pKw = 14) {
    Solution solution;
    solution.acids = std::move(acids);
    solution.strongBase = base;
    solution.strongAcid = strongAcid;
    solution.pKw = pKw;
    return solution;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextbookPh,
    ::testing::Values(
        // [H+] = [OH-] = 10^(-pKw/2).
        TextbookCase{"PureWater", withAcids({}), 7.0, 1e-14},
        TextbookCase{"PureWaterAtPkw13", withAcids({}, 0, 0, 13.0), 6.5, 1e-14},
        // h = C/2 + sqrt(C^2/4 + Kw) = 5e-9 + sqrt(2.5e-17 + 1e-14) = 1.05125e-7: 6.97830.
        TextbookCase{"HclTenNanomolar", withAcids({}, 0, 1e-8), 6.97830, 1e-5},
        // h^2 + Ka h - Ka C = 0, Ka = 1.7378e-5: h = 1.30961e-3, pH 2.8829.
        TextbookCase{"AceticAcid", withAcids({acid({4.76}, 0.1)}), 2.8829, 1e-4},
        // First step only, Ka1 = 7.0795e-3: h = (-Ka1 + sqrt(Ka1^2 + 4 Ka1 C)) / 2
        // = 0.023302, pH 1.6326; the second step adds 6.3e-8 M at most.
        TextbookCase{"PhosphoricAcid", withAcids({acid({2.15, 7.20, 12.35}, 0.1)}), 1.6326, 1e-4},
        // Kb = Kw / Ka = 5.7544e-10, [OH-] = sqrt(Kb C) = 5.3639e-6: pOH 5.2705, pH 8.7295.
        TextbookCase{"SodiumAcetate", withAcids({acid({4.76}, 0.05)}, 0.05), 8.7295, 1e-4},
        // Zwitterion: h^2 = (K1 K2 C + K1 Kw) / (K1 + C) = 1.14862e-13 / 0.1045709
        // = 1.09841e-12, h = 1.04805e-6: pH 5.9796.
        TextbookCase{"Glycine", withAcids({acid({2.34, 9.60}, 0.1, 1)}), 5.9796, 1e-4},
        // 0.1 M acetate + 0.1 M acetic acid: pH = pKa + log((0.1 + h) / (0.1 - h)),
        // h = 1.74e-5: 4.76 + 1.51e-4.
        TextbookCase{"AcetateBufferAtItsPka", withAcids({acid({4.76}, 0.2)}, 0.1), 4.76015, 1e-5},
        // Sodium phosphate at the second half-neutralisation: 0.1 M H3PO4 + 0.15 M NaOH,
        // [H2PO4-] = [HPO4 2-] = 0.05 M, so pH = pKa2 to within the small shares of H3PO4
        // and PO4 3- (10^-5.05 and 10^-5.15 of them): 7.2000.
        TextbookCase{"PhosphateBufferAtPka2", withAcids({acid({2.15, 7.20, 12.35}, 0.1)}, 0.15),
                     7.2000, 1e-4}),
    caseName);

// ---- What holds at every returned pH -----------------------------------------------------

struct InvariantCase {
    std::string name;
    Solution solution;
};

class AtTheReturnedPh : public ::testing::TestWithParam<InvariantCase> {};

double ulp(double x) {
    return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x);
}

TEST_P(AtTheReturnedPh, FractionsSumToOneAndTheBracketHoldsTheSignChange) {
    const Solution& solution = GetParam().solution;
    const Equilibrium eq = equilibrate(solution);
    ASSERT_TRUE(std::isfinite(eq.pH));

    // The bracket: balance >= 0 at its low end, <= 0 at its high end, a few ulps wide.
    EXPECT_LE(eq.bracketLow, eq.pH);
    EXPECT_LE(eq.pH, eq.bracketHigh);
    EXPECT_GE(chargeBalance(solution, eq.bracketLow), 0.0);
    EXPECT_LE(chargeBalance(solution, eq.bracketHigh), 0.0);
    const double scale = std::max({1.0, std::fabs(eq.bracketLow), std::fabs(eq.bracketHigh)});
    EXPECT_LE(eq.bracketHigh - eq.bracketLow, 8 * ulp(scale));

    // [H+] [OH-] = Kw and [H+] = 10^-pH.
    EXPECT_NEAR(eq.hydrogen, std::pow(10.0, -eq.pH), 1e-14 * eq.hydrogen);
    EXPECT_NEAR(std::log10(eq.hydrogen) + std::log10(eq.hydroxide), -solution.pKw, 1e-12);

    // Charge balance summed here from the returned concentrations, against the size of
    // its largest terms.
    double positive = eq.hydrogen + solution.strongBase;
    double negative = eq.hydroxide + solution.strongAcid;
    ASSERT_EQ(eq.components.size(), solution.acids.size());
    for (std::size_t i = 0; i < solution.acids.size(); ++i) {
        const AcidComponent& a = solution.acids[i];
        const ComponentSpeciation& species = eq.components[i];
        ASSERT_EQ(species.fractions.size(), a.pks.size() + 1);
        double sum = 0;
        for (std::size_t k = 0; k < species.fractions.size(); ++k) {
            sum += species.fractions[k];
            EXPECT_GE(species.fractions[k], 0.0);
            EXPECT_DOUBLE_EQ(species.concentrations[k], a.concentration * species.fractions[k]);
            const int charge = a.charge - static_cast<int>(a.pks.size()) + static_cast<int>(k);
            (charge > 0 ? positive : negative) += std::abs(charge) * species.concentrations[k];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14) << "acid " << i + 1;
    }
    EXPECT_NEAR(positive, negative, 1e-13 * (positive + negative));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtTheReturnedPh,
    ::testing::Values(
        InvariantCase{"Water", withAcids({})},
        InvariantCase{"StrongAcidNearPhZero", withAcids({}, 0, 1.0)},
        InvariantCase{"StrongBase", withAcids({}, 2.0)},
        InvariantCase{"Phosphate", withAcids({acid({2.15, 7.20, 12.35}, 0.1)}, 0.17)},
        InvariantCase{"Edta", withAcids({acid({0.0, 1.5, 2.0, 2.66, 6.16, 10.24}, 0.01, 2)}, 0.03)},
        InvariantCase{"ThreeAcids",
                      withAcids({acid({2.15, 7.20, 12.35}, 0.05), acid({2.34, 9.60}, 0.02, 1),
                                 acid({3.13, 4.76, 6.40}, 0.03)},
                                0.1, 0.01)},
        InvariantCase{"SixWidePkasThreeTimes", withAcids({acid({-5, 0, 5, 10, 15, 20}, 10, 0),
                                                          acid({-5, 0, 5, 10, 15, 20}, 1e-12, 6),
                                                          acid({-5, 0, 5, 10, 15, 20}, 10, -6)})},
        InvariantCase{"SaltOfAWeakBase", withAcids({acid({9.25}, 0.1, 1)}, 0, 0.1)}),
    [](const auto& info) { return info.param.name; });

// ---- Inputs that are refused -------------------------------------------------------------

struct RefusedCase {
    std::string name;
    Solution solution;
    FailureKind kind;
    std::string named; // the part of the message that names the input
};

class RefusedSolution : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSolution, FailsNamingTheInput) {
    const RefusedCase& c = GetParam();
    for (const auto& call : {+[](const Solution& s) { equilibrate(s); },
                             +[](const Solution& s) { chargeBalance(s, 7); }}) {
        try {
            call(c.solution);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), c.kind);
            EXPECT_NE(failure.message().find(c.named), std::string::npos) << failure.message();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSolution,
    ::testing::Values(
        RefusedCase{"ZeroConcentration", withAcids({acid({4.76}, 0)}), FailureKind::Value,
                    "concentration of acid 1"},
        RefusedCase{"NegativeConcentration", withAcids({acid({4.76}, 0.1), acid({9.25}, -0.1)}),
                    FailureKind::Value, "concentration of acid 2"},
        RefusedCase{"NanConcentration", withAcids({acid({4.76}, nan)}), FailureKind::Value,
                    "concentration of acid 1"},
        RefusedCase{"InfiniteConcentration",
                    withAcids({acid({4.76}, std::numeric_limits<double>::infinity())}),
                    FailureKind::Value, "concentration of acid 1"},
        RefusedCase{"NanPka", withAcids({acid({2.15, nan, 12.35}, 0.1)}), FailureKind::Value,
                    "pKa2 of acid 1"},
        RefusedCase{"ChargeAboveSix", withAcids({acid({4.76}, 0.1, 7)}), FailureKind::Value,
                    "charge of acid 1"},
        RefusedCase{"ChargeBelowMinusSix", withAcids({acid({4.76}, 0.1, -7)}), FailureKind::Value,
                    "charge of acid 1"},
        RefusedCase{"NegativeStrongBase", withAcids({}, -0.1), FailureKind::Value, "strong base"},
        RefusedCase{"NanStrongAcid", withAcids({}, 0, nan), FailureKind::Value, "strong acid"},
        RefusedCase{"NanPkw", withAcids({}, 0, 0, nan), FailureKind::Value, "pKw"},
        RefusedCase{"NanSpectators", withAcids({AcidComponent{{4.76}, 0, 0.1, nan}}),
                    FailureKind::Value, "counter-ions of acid 1"},
        RefusedCase{"SpectatorsBeyondAnyFormula", withAcids({AcidComponent{{4.76}, 0, 0.1, 13}}),
                    FailureKind::Value, "counter-ions of acid 1"},
        // 40 M of Na3PO4 holds 120 M of sodium, as 120 M of NaOH would.
        RefusedCase{"CounterIonsAboveTheLimit",
                    withAcids({AcidComponent{{2.15, 7.20, 12.35}, 0, 40, 3}}), FailureKind::Value,
                    "strong base concentration"},
        // 10^(200 + 200) is beyond the largest double.
        RefusedCase{"ConstantBeyondDoubleRange", withAcids({acid({200, 200}, 0.1)}),
                    FailureKind::Range, "acid 1"}),
    [](const auto& info) { return info.param.name; });

TEST(AcidComponent, SpeciesChargeCountsProtonsFromTheFullyProtonatedForm) {
    const AcidComponent glycine = acid({2.34, 9.60}, 0.1, 1); // H2Gly+, HGly, Gly-
    EXPECT_EQ(glycine.speciesCharge(2), 1);
    EXPECT_EQ(glycine.speciesCharge(1), 0);
    EXPECT_EQ(glycine.speciesCharge(0), -1);
    const AcidComponent phosphoric = acid({2.15, 7.20, 12.35}, 0.1); // H3PO4 ... PO4 3-
    EXPECT_EQ(phosphoric.speciesCharge(0), -3);
}

} // namespace
} // namespace corvane
