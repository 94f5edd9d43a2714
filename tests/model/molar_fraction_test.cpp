// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"
#include "model/molar_fraction.h"
#include "model/number_text.h"
#include "model/ph_grid.h"
#include "non_finite.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::inf;
using test::nan;

// The textbook expressions transcribed literally: every constant recomputed on every call.
struct LiteralModel {
    std::vector<double> pks;

    double fBeta(std::size_t k) const {
        const std::size_t n = pks.size();
        if (k > n) {
            throw std::out_of_range("k mayor que pk_a");
        }
        double S = 0.0;
        for (std::size_t i = 0; i < k; ++i) {
            S = S + pks[n - 1 - i];
        }
        return std::pow(10.0, S);
    }
    double F0(double pH) const {
        double D = 1.0;
        const double h = std::pow(10.0, -pH);
        for (std::size_t i = 0; i < pks.size(); ++i) {
            D = D + fBeta(i + 1) * std::pow(h, static_cast<double>(i + 1));
        }
        return 1 / D;
    }
    double FK(double pH, std::size_t K) const {
        if (K == 0) {
            return F0(pH);
        }
        const double h = std::pow(10.0, -pH);
        return (F0(pH) * fBeta(K)) * std::pow(h, static_cast<double>(K));
    }
};

std::uint64_t bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

struct BitCase {
    std::vector<double> pks;
    double ini, fin, step;
};

class FastPathBits : public ::testing::TestWithParam<BitCase> {};

TEST_P(FastPathBits, MatchTheLiteralArithmetic) {
    const BitCase& c = GetParam();
    Molar_fraction model(c.pks, c.ini, c.fin, c.step);
    const auto& rows = model.getvalues();
    const LiteralModel literal{c.pks};
    const auto grid = phGrid(std::min(c.ini, c.fin), std::max(c.ini, c.fin), c.step);
    ASSERT_EQ(rows.size(), grid.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(bits(rows[r].ph()), bits(grid[r]));
        ASSERT_EQ(rows[r].i(), c.pks.size() + 1);
        for (std::size_t k = 0; k <= c.pks.size(); ++k) {
            const double expected = literal.FK(rows[r].ph(), k);
            ASSERT_EQ(bits(rows[r].data()[k]), bits(expected))
                << "pH " << rows[r].ph() << " species " << k;
            ASSERT_EQ(bits(model.FK(rows[r].ph(), k)), bits(expected));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, FastPathBits,
                         ::testing::Values(BitCase{{}, 0, 14, 0.5}, BitCase{{4.76}, 0, 14, 0.01},
                                           BitCase{{2.15, 7.20, 12.35}, 0, 14, 0.001},
                                           BitCase{{1.5, 2.5, 3.5, 4.5, 5.5, 6.5}, -2, 16, 0.003},
                                           BitCase{{13.1, 0.3, 9.9, 4.2, 11.0, 2.2}, 14, 0, 0.0137},
                                           BitCase{{-3, 40, 50, 60, 70, 80}, -400, 400, 0.77},
                                           BitCase{{300, 8.2}, 0, 14, 1.3},
                                           BitCase{{-400, -300, 1}, 0, 14, 0.25},
                                           BitCase{{inf}, 0, 14, 1}, BitCase{{nan, 3}, 0, 14, 1}));

TEST(MolarFraction, EmptyListHasOneSpeciesAtFractionOne) {
    Molar_fraction model({}, 0, 14, 1);
    for (const Dato_pH& row : model.getvalues()) {
        EXPECT_EQ(row.data(), std::vector<double>{1.0});
    }
    EXPECT_EQ(model.F0(3.3), 1.0);
}

std::vector<std::string> fractionTexts(const Dato_pH& row) {
    std::vector<std::string> texts;
    for (double f : row.data()) {
        texts.push_back(fractionText(f));
    }
    return texts;
}

TEST(MolarFraction, KnownAcids) {
    using Texts = std::vector<std::string>;
    Molar_fraction acetic({4.76}, 4.76, 4.76, 0.1);
    EXPECT_EQ(fractionTexts(acetic.getvalues().at(0)), (Texts{"5.000E-01", "5.000E-01"}));

    Molar_fraction phosphoric({2.15, 7.20, 12.35}, 7.2, 7.2, 0.1);
    EXPECT_EQ(fractionTexts(phosphoric.getvalues().at(0)),
              (Texts{"3.540E-06", "5.000E-01", "5.000E-01", "4.456E-06"}));

    Molar_fraction range({4.76}, 0, 1, 0.5);
    const auto& rows = range.getvalues();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(fractionTexts(rows[0]), (Texts{"1.738E-05", "1.000E+00"}));
    EXPECT_EQ(fractionTexts(rows[1]), (Texts{"5.495E-05", "9.999E-01"}));
    EXPECT_EQ(fractionTexts(rows[2]), (Texts{"1.737E-04", "9.998E-01"}));
}

TEST(MolarFraction, NeighbouringSpeciesAreEqualAtEachPka) {
    const std::vector<double> pks{2.15, 7.20, 12.35};
    const Molar_fraction model(pks, 0, 0, 1);
    const std::size_t n = pks.size();
    for (std::size_t K = 0; K < n; ++K) {
        const double pKa = pks[n - 1 - K];
        EXPECT_NEAR(model.FK(pKa, K), model.FK(pKa, K + 1), 1e-12) << "K = " << K;
    }
    double sum = 0;
    for (std::size_t K = 0; K <= n; ++K) {
        sum += model.FK(5.0, K);
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
}

TEST(MolarFraction, SwapsReversedEnds) {
    Molar_fraction model({}, 5, 3, 1);
    const auto& rows = model.getvalues();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ph(), 3.0);
    EXPECT_EQ(rows[2].ph(), 5.0);
    EXPECT_EQ(model.ini(), 3.0);
    EXPECT_EQ(model.fin(), 5.0);
}

TEST(MolarFraction, FBetaSumsFromTheLastPka) {
    const Molar_fraction model({1, 2, 3}, 0, 0, 1);
    EXPECT_EQ(model.fBeta(0), 1.0);
    EXPECT_EQ(model.fBeta(1), std::pow(10.0, 3.0));
    EXPECT_EQ(model.fBeta(2), std::pow(10.0, 5.0));
    EXPECT_EQ(model.fBeta(3), std::pow(10.0, 6.0));
}

FailureKind kindOf(auto&& call) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "expected a failure";
    return FailureKind::Value;
}

TEST(MolarFraction, FailuresCarryTheirKind) {
    const Molar_fraction model({4.76}, 0, 0, 1);
    EXPECT_EQ(kindOf([&] { model.FK(3.0, 2); }), FailureKind::Index);
    EXPECT_EQ(kindOf([&] { model.fBeta(2); }), FailureKind::Index);
    try {
        model.FK(3.0, 2);
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "k mayor que pk_a");
    }

    const Molar_fraction huge({200, 200}, 0, 0, 1);
    EXPECT_EQ(huge.fBeta(1), std::pow(10.0, 200.0));
    EXPECT_EQ(kindOf([&] { huge.fBeta(2); }), FailureKind::Range);
    // The constants are all needed for f0, so any species fails.
    EXPECT_EQ(kindOf([&] { huge.F0(7); }), FailureKind::Range);
    EXPECT_EQ(kindOf([&] { huge.FK(7, 3); }), FailureKind::Range);

    Molar_fraction zeroStep({}, 0, 1, 0);
    EXPECT_EQ(kindOf([&] { zeroStep.getvalues(); }), FailureKind::DivisionByZero);
    Molar_fraction infinite({}, inf, inf, 0.1);
    EXPECT_EQ(kindOf([&] { infinite.getvalues(); }), FailureKind::Length);
}

TEST(MolarFraction, NonFiniteConstantsAndExtremePhDoNotFail) {
    EXPECT_EQ(Molar_fraction({inf}, 0, 0, 1).fBeta(1), inf);
    EXPECT_TRUE(std::isnan(Molar_fraction({nan}, 0, 0, 1).fBeta(1)));
    EXPECT_EQ(Molar_fraction({-400}, 0, 0, 1).fBeta(1), 0.0);

    const Molar_fraction model({4.76}, 0, 0, 1);
    EXPECT_EQ(model.F0(1000), 1.0);  // h underflows to zero
    EXPECT_EQ(model.F0(-1000), 0.0); // h overflows to infinity
    EXPECT_TRUE(std::isnan(model.FK(-1000, 1)));
}

TEST(MolarFraction, OverflowingConstantFailsTheFirstRow) {
    Molar_fraction model({200, 200}, 0, 1, 0.5);
    EXPECT_EQ(kindOf([&] { model.getvalues(); }), FailureKind::Range);
}

TEST(MolarFraction, EmptyGridIsNotTheModelsFailure) {
    Molar_fraction model({200, 200}, 0, 1, -0.1); // overflowing constants, but no point
    EXPECT_TRUE(model.getvalues().empty());
}

TEST(MolarFraction, SequenceEvaluationMatchesPointwise) {
    const Molar_fraction model({2.15, 7.2, 12.35}, 0, 0, 1);
    std::vector<double> pHs;
    for (int k = 0; k < 140; ++k) {
        pHs.push_back(k * 0.1);
    }
    for (std::size_t K = 0; K <= 3; ++K) {
        const auto curve = model.FK(pHs, K);
        ASSERT_EQ(curve.size(), pHs.size());
        for (std::size_t p = 0; p < pHs.size(); ++p) {
            EXPECT_EQ(bits(curve[p]), bits(model.FK(pHs[p], K)));
        }
    }
    EXPECT_EQ(kindOf([&] { model.FK(pHs, 4); }), FailureKind::Index);
    EXPECT_EQ(kindOf([&] { model.FK(std::span<const double>{}, 4); }), FailureKind::Index);
    const Molar_fraction huge({200, 200}, 0, 0, 1);
    EXPECT_EQ(kindOf([&] { huge.FK(std::span<const double>{}, 3); }), FailureKind::Range);
}

} // namespace
} // namespace corvane
