// SPDX-License-Identifier: GPL-3.0-or-later
// The exact derivatives of a titration's pH against the closed form of one acid's titration.
//
// For one monoprotic acid (C, pKa) in V0 mL holding C_B of strong base and C_S of strong
// acid, titrated with C_T of strong base, the charge balance times (V0 + V) is linear in V:
//
//   V(pH) = V0 N / D,   N = C a1 + C_S - C_B - h + w,   D = C_T + h - w,
//
// with h = 10^-pH, w = 10^(pH - pKw), a1 = 1 / (1 + 10^(pKa - pH)) and a0 = 1 - a1. A salt's
// acid brings s sodium ions per molecule (s = 1 for sodium acetate) that scale with C: N then
// holds C (a1 - s) instead of C a1, and dV/dC = V0 (a1 - s) / D. By hand:
//
//   dN/dpH = ln10 (C a1 a0 + h + w),           dD/dpH = -ln10 (h + w),
//   d2N/dpH2 = ln10^2 (C a1 a0 (a0 - a1) - h + w),   d2D/dpH2 = ln10^2 (h - w),
//   V' = V0 (N' D - N D') / D^2,
//   V'' = V0 ((N'' D - N D'') / D^2 - 2 (N' D - N D') D' / D^3),
//
// so dpH/dV = 1 / V' and d2pH/dV2 = -V'' / V'^3. For any other quantity theta at a fixed V,
// dpH/dtheta = -(dV/dtheta) / V', with
//
//   dV/dpKa = -V0 C ln10 a1 a0 / D,   dV/dC = V0 (a1 - s) / D,   dV/dC_B = -V0 / D,
//   dV/dC_S = V0 / D,   dV/dV0 = V / V0,   dV/dC_T = -V / D,
//   dV/dpKw = V0 (-ln10 w D - N ln10 w) / D^2.

#include "model/failure.h"
#include "model/ph_derivatives.h"
#include "model/ph_grid.h"
#include "model/titration.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr double ln10 = std::numbers::ln10;

struct OneAcid {
    double c = 0.1, pKa = 4.76, v0 = 25, cT = 0.1, cB = 0, cS = 0, pKw = 14, s = 0;

    TitrationSetup setup() const {
        TitrationSetup s;
        s.sample.acids = {{{pKa}, 0, c, this->s}};
        s.sample.strongBase = cB;
        s.sample.strongAcid = cS;
        s.sample.pKw = pKw;
        s.sampleVolume = v0;
        s.titrantConcentration = cT;
        return s;
    }

    struct Terms {
        double h, w, a1, a0, n, d, dn, dd;
    };
    Terms at(double pH) const {
        Terms t{};
        t.h = std::pow(10.0, -pH);
        t.w = std::pow(10.0, pH - pKw);
        t.a1 = 1 / (1 + std::pow(10.0, pKa - pH));
        t.a0 = 1 - t.a1;
        t.n = c * (t.a1 - s) + cS - cB - t.h + t.w;
        t.d = cT + t.h - t.w;
        t.dn = ln10 * (c * t.a1 * t.a0 + t.h + t.w);
        t.dd = -ln10 * (t.h + t.w);
        return t;
    }
    double volume(double pH) const {
        const Terms t = at(pH);
        return v0 * t.n / t.d;
    }
    double dVdpH(double pH) const {
        const Terms t = at(pH);
        return v0 * (t.dn * t.d - t.n * t.dd) / (t.d * t.d);
    }
    double d2VdpH2(double pH) const {
        const Terms t = at(pH);
        const double ddn = ln10 * ln10 * (c * t.a1 * t.a0 * (t.a0 - t.a1) - t.h + t.w);
        const double ddd = ln10 * ln10 * (t.h - t.w);
        return v0 * ((ddn * t.d - t.n * ddd) / (t.d * t.d) -
                     2 * (t.dn * t.d - t.n * t.dd) * t.dd / (t.d * t.d * t.d));
    }
    // dV/dtheta at fixed pH, in the order of `parameters` below.
    std::vector<double> volumePartials(double pH) const {
        const Terms t = at(pH);
        const double v = volume(pH);
        return {-v0 * c * ln10 * t.a1 * t.a0 / t.d,
                v0 * (t.a1 - s) / t.d,
                -v0 / t.d,
                v0 / t.d,
                v / v0,
                -v / t.d,
                v0 * (-ln10 * t.w * t.d - t.n * ln10 * t.w) / (t.d * t.d)};
    }
};

const std::vector<SolutionParameter> parameters{
    SolutionParameter::pKa(0, 0),      SolutionParameter::acidConcentration(0),
    SolutionParameter::strongBase(),   SolutionParameter::strongAcid(),
    SolutionParameter::sampleVolume(), SolutionParameter::titrantConcentration(),
    SolutionParameter::pKw()};
const char* const parameterNames[] = {"pKa", "C", "C_B", "C_S", "V0", "C_T", "pKw"};

// The hand figure of the acetic acid equivalence point, 25 mL, pH 8.7295: h = 1.864e-9,
// w = 5.365e-6, a1 a0 = 1.0724e-4, so N' = ln10 (0.1 x 1.0724e-4 + h + w) = 3.7050e-5,
// N = 0.1 a1 - h + w = D = 0.099995, D' = -ln10 (h + w) = -1.2357e-5, and
// V' = 25 (N' D - N D') / D^2 = 25 (3.7048e-6 + 1.2356e-6) / 0.0099989 = 0.012352 mL per pH:
// dpH/dV = 80.96 per mL.
TEST(ExactSlope, IsTheHandFigureAtTheAceticAcidEquivalencePoint) {
    EXPECT_NEAR(phSlope(OneAcid{}.setup(), 25).slope, 80.96, 0.01);
}

// The slope of a curve is a property of the solution at V: 3, 101 and 1,001 points from 0 to
// 50 mL (or 49 mL) all hold 25 mL (24.5 mL) and give the closed form's 1 / V' there.
TEST(ExactSlope, IsTheClosedFormsWhateverTheGrid) {
    const OneAcid acid;
    for (const double volume : {25.0, 24.5}) {
        for (const std::size_t points : {3u, 101u, 1001u}) {
            const std::vector<TitrationPoint> curve =
                titrationCurve(acid.setup(), volumeGrid(2 * volume, points));
            const TitrationPoint& middle = curve[points / 2];
            ASSERT_EQ(middle.volume, volume);
            const double expected = 1 / acid.dVdpH(middle.pH);
            EXPECT_NEAR(middle.slope, expected, 1e-9 * expected) << volume << " mL, " << points;
        }
    }
}

struct OneAcidCase {
    std::string name;
    OneAcid acid;
    std::vector<double> volumes;
};

class OneAcidDerivatives : public ::testing::TestWithParam<OneAcidCase> {};

TEST_P(OneAcidDerivatives, MatchTheClosedForm) {
    const OneAcidCase& c = GetParam();
    TitrationDerivatives derivatives(c.acid.setup());
    for (const double volume : c.volumes) {
        const PhSlope point = derivatives.slopeAt(volume);
        ASSERT_NEAR(c.acid.volume(point.pH), volume, 1e-9 * std::max(1.0, volume));
        const double dV = c.acid.dVdpH(point.pH);
        EXPECT_NEAR(point.slope, 1 / dV, 1e-9 / dV) << volume << " mL";
        const double curvature = -c.acid.d2VdpH2(point.pH) / (dV * dV * dV);
        EXPECT_NEAR(point.curvature, curvature, 1e-6 * std::fabs(curvature) + 1e-12)
            << volume << " mL";

        const PhGradient gradient = derivatives.gradientAt(volume, parameters);
        EXPECT_NEAR(gradient.pH, point.pH, 1e-12);
        const std::vector<double> partials = c.acid.volumePartials(point.pH);
        ASSERT_EQ(gradient.derivatives.size(), partials.size());
        for (std::size_t k = 0; k < partials.size(); ++k) {
            const double expected = -partials[k] / dV;
            EXPECT_NEAR(gradient.derivatives[k], expected, 1e-8 * std::fabs(expected) + 1e-14)
                << "dpH/d" << parameterNames[k] << " at " << volume << " mL";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneAcidDerivatives,
    ::testing::Values(
        // Acetic acid: the start, the buffer, the half-way point, near and at the equivalence
        // point and in the excess of base.
        OneAcidCase{"AceticAcid", OneAcid{}, {0, 5, 12.5, 24.5, 24.99, 25, 30, 50}},
        // Its sample holds HCl (used up at 10 mL) and some NaOH; a weaker titrant, pKw 13.8.
        OneAcidCase{"WithStrongAcidAndBaseInTheSample",
                    OneAcid{0.05, 3.5, 20, 0.08, 0.01, 0.05, 13.8},
                    {0, 5, 9.99, 10, 15, 22.4, 30}},
        // Sodium acetate 0.05 M beside 0.08 M HCl: 0.03 M of acid left, used up at 6 mL; the
        // acetate's sodium moves with its concentration.
        OneAcidCase{"SaltWithItsSodium",
                    OneAcid{0.05, 4.76, 20, 0.1, 0, 0.08, 14, 1},
                    {0, 3, 5.99, 6, 8, 12}}),
    [](const auto& info) { return info.param.name; });

// Under Davies the ionic strength moves with the pH and every quantity: the gradient must
// follow the whole solution. The reference is the central difference of the solved pH
// (whose own figures the solution tests check against hand derivations), with steps small
// enough that its error, of order step^2, is below the tolerance; holding the ionic strength
// fixed instead would be off by a few per cent in the buffer region.
TEST(ExactSlope, UnderDaviesFollowsTheIonicStrength) {
    TitrationSetup s = OneAcid{0.1, 4.76, 25, 0.1, 0.02, 0.01, 14}.setup();
    s.sample.activity = ActivityModel::Davies;
    const auto phWith = [&](const SolutionParameter& parameter, double change, double volume) {
        TitrationSetup moved = s;
        double* target = nullptr;
        switch (parameter.kind) {
        case ParameterKind::TitrantVolume:
            volume += change;
            break;
        case ParameterKind::Pka:
            target = &moved.sample.acids[0].pks[0];
            break;
        case ParameterKind::AcidConcentration:
            target = &moved.sample.acids[0].concentration;
            break;
        case ParameterKind::StrongBase:
            target = &moved.sample.strongBase;
            break;
        case ParameterKind::StrongAcid:
            target = &moved.sample.strongAcid;
            break;
        case ParameterKind::TitrantConcentration:
            target = &moved.titrantConcentration;
            break;
        case ParameterKind::SampleVolume:
            target = &moved.sampleVolume;
            break;
        case ParameterKind::PKw:
            target = &moved.sample.pKw;
            break;
        }
        if (target != nullptr) {
            *target += change;
        }
        return equilibrate(mixtureAt(moved, volume)).pH;
    };
    std::vector<SolutionParameter> all = parameters;
    all.push_back(SolutionParameter::titrantVolume());
    const std::vector<double> steps{1e-4, 1e-6, 1e-6, 1e-6, 1e-4, 1e-6, 1e-4, 1e-4};
    for (const double volume : {5.0, 12.5, 24.0}) {
        const PhGradient gradient = phGradient(s, volume, all);
        for (std::size_t k = 0; k < all.size(); ++k) {
            const double h = steps[k];
            const double expected =
                (phWith(all[k], h, volume) - phWith(all[k], -h, volume)) / (2 * h);
            EXPECT_NEAR(gradient.derivatives[k], expected, 2e-5 * std::fabs(expected) + 1e-9)
                << "parameter " << k << " at " << volume << " mL";
        }
        EXPECT_EQ(gradient.derivatives.back(), phSlope(s, volume).slope);
    }
}

TEST(ExactSlope, RefusesParametersTheSampleDoesNotHave) {
    const TitrationSetup s = OneAcid{}.setup();
    for (const SolutionParameter& parameter :
         {SolutionParameter::pKa(1, 0), SolutionParameter::pKa(0, 1),
          SolutionParameter::acidConcentration(2)}) {
        const std::vector<SolutionParameter> one{parameter};
        EXPECT_THROW(
            {
                try {
                    phGradient(s, 10, one);
                } catch (const Failure& failure) {
                    EXPECT_EQ(failure.kind(), FailureKind::Index);
                    throw;
                }
            },
            Failure);
    }
    EXPECT_THROW(phSlope(s, -1), Failure);
}

} // namespace
} // namespace corvane
