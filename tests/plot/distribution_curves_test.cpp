// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/distribution_curves.h"
#include "model/failure.h"
#include "model/molar_fraction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

TEST(PlotPhValues, AreTheHundredFortyPointsKTimesATenthUpTo13Point9) {
    const std::vector<double> pHs = plotPhValues();
    ASSERT_EQ(pHs.size(), 140u);
    for (std::size_t k = 0; k < pHs.size(); ++k) {
        EXPECT_EQ(pHs[k], static_cast<double>(k) * 0.1) << k;
    }
    EXPECT_EQ(pHs.front(), 0.0);
    EXPECT_DOUBLE_EQ(pHs.back(), 13.9);
}

struct CurvesCase {
    std::vector<double> pks;
    std::vector<std::string> labels;
};

class SpeciesCurvesTest : public ::testing::TestWithParam<CurvesCase> {};

TEST_P(SpeciesCurvesTest, OneLabelledCurvePerSpeciesWithTheModelsFractions) {
    const auto& [pks, labels] = GetParam();
    const std::vector<double> pHs = plotPhValues();
    const std::vector<SpeciesCurve> curves = speciesCurves(pks, pHs);
    ASSERT_EQ(curves.size(), labels.size());
    const Molar_fraction model(pks, 0, 14, 0.1);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        EXPECT_EQ(curves[i].label, labels[i]);
        ASSERT_EQ(curves[i].fractions.size(), pHs.size());
        for (std::size_t k : {0u, 21u, 47u, 48u, 72u, 100u, 139u}) {
            EXPECT_EQ(curves[i].fractions[k], model.FK(pHs[k], i)) << labels[i] << " at " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SpeciesCurvesTest,
    ::testing::Values(CurvesCase{{}, {"A"}}, CurvesCase{{4.76}, {"A", "H1A"}},
                      CurvesCase{{2.15, 7.20, 12.35}, {"A", "H1A", "H2A", "H3A"}},
                      CurvesCase{{1.5, 3.2, 5.1, 7.4, 9.9, 12.6},
                                 {"A", "H1A", "H2A", "H3A", "H4A", "H5A", "H6A"}}));

TEST(SpeciesCurves, WithoutPkaTheOneSpeciesIsFlatAtOne) {
    const std::vector<SpeciesCurve> curves = speciesCurves({}, plotPhValues());
    ASSERT_EQ(curves.size(), 1u);
    for (double fraction : curves[0].fractions) {
        EXPECT_EQ(fraction, 1.0);
    }
}

// Where the sign of a - b changes between neighbouring points, by linear interpolation.
double crossingPh(const std::vector<double>& pHs, const std::vector<double>& a,
                  const std::vector<double>& b) {
    for (std::size_t k = 0; k + 1 < pHs.size(); ++k) {
        const double d0 = a[k] - b[k];
        const double d1 = a[k + 1] - b[k + 1];
        if (d0 == 0.0) {
            return pHs[k];
        }
        if ((d0 < 0) != (d1 < 0)) {
            return pHs[k] + (pHs[k + 1] - pHs[k]) * d0 / (d0 - d1);
        }
    }
    return NAN;
}

TEST(SpeciesCurves, OnePkaGivesARisingAAndAFallingH1ACrossingAtHalfAtThePka) {
    const std::vector<double> pHs = plotPhValues();
    const std::vector<SpeciesCurve> curves = speciesCurves(std::vector{4.76}, pHs);
    const auto& a = curves[0].fractions;
    const auto& h1a = curves[1].fractions;
    EXPECT_LT(a.front(), 1e-4);
    EXPECT_GT(a.back(), 1 - 1e-4);
    EXPECT_GT(h1a.front(), 1 - 1e-4);
    EXPECT_LT(h1a.back(), 1e-4);
    EXPECT_NEAR(crossingPh(pHs, a, h1a), 4.76, 0.01);
    EXPECT_NEAR(a[47], 1 - h1a[47], 1e-12); // the two species are the whole acid
}

TEST(SpeciesCurves, H1AAndH2ACrossAtTheMiddlePka) {
    const std::vector<double> pHs = plotPhValues();
    const std::vector<SpeciesCurve> curves = speciesCurves(std::vector{2.15, 7.20, 12.35}, pHs);
    EXPECT_NEAR(crossingPh(pHs, curves[1].fractions, curves[2].fractions), 7.2, 0.01);
    EXPECT_NEAR(curves[1].fractions[72], 0.5, 1e-3);
    EXPECT_NEAR(curves[2].fractions[72], 0.5, 1e-3);
}

TEST(SpeciesCurves, PkaSumsBeyondTheDoubleRangeFailWithRange) {
    try {
        speciesCurves(std::vector{200.0, 200.0}, plotPhValues());
        FAIL() << "expected a Range failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Range);
    }
}

} // namespace
} // namespace corvane
