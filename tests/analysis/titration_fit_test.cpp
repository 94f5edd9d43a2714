// SPDX-License-Identifier: GPL-3.0-or-later
// The fit on data made from the closed form V(pH) (closed_form_titration.h): noise-free data
// are recovered to 1e-8, noisy data give 95 % intervals that hold the truth 95 % of the time,
// and what the data cannot support fails by name.

#include "analysis/fitted_equivalences.h"
#include "analysis/titration_fit.h"
#include "closed_form_titration.h"
#include "model/failure.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace corvane::analysis {
namespace {

using corvane::testing::ClosedFormTitration;

// 25 mL of 0.1 M acetic acid (pKa 4.76) with 0.1 M NaOH.
const ClosedFormTitration acetic{{4.76}, 0, 0.1, 25, 0.1};

FitTitration titrationOf(const ClosedFormTitration& truth, std::vector<MeasuredPoint> points) {
    FitTitration titration;
    titration.setup.sample.acids = {{truth.pks, truth.charge, truth.concentration}};
    titration.setup.sampleVolume = truth.sampleVolume;
    titration.setup.titrant = truth.titrant > 0 ? Titrant::StrongBase : Titrant::StrongAcid;
    titration.setup.titrantConcentration = std::fabs(truth.titrant);
    titration.points = std::move(points);
    return titration;
}

FreeParameter pka(std::size_t index, std::size_t acid = 0) {
    return {FitQuantity::Pka, acid, index, 0};
}
FreeParameter concentration(std::size_t titration = 0) {
    return {FitQuantity::AcidConcentration, 0, 0, titration};
}

const FittedParameter& named(const FitResult& result, const std::string& name) {
    for (const FittedParameter& parameter : result.parameters) {
        if (parameter.name == name) {
            return parameter;
        }
    }
    throw std::runtime_error("no parameter " + name);
}

struct RecoveryCase {
    const char* name;
    ClosedFormTitration truth;
    double firstPh, lastPh, step;
};

class RecoversNoiseFree : public ::testing::TestWithParam<RecoveryCase> {};

// Started 0.5 pKa units and 20 % away from the truth, every free value comes back to 1e-8.
TEST_P(RecoversNoiseFree, PkaAndConcentrationFromAFarStart) {
    const RecoveryCase& c = GetParam();
    FitProblem problem;
    problem.titrations = {titrationOf(c.truth, c.truth.points(c.firstPh, c.lastPh, c.step))};
    Solution& sample = problem.titrations[0].setup.sample;
    for (double& pK : sample.acids[0].pks) {
        pK += 0.5;
    }
    sample.acids[0].concentration *= 1.2;
    for (std::size_t j = 0; j < c.truth.pks.size(); ++j) {
        problem.free.push_back(pka(j));
    }
    problem.free.push_back(concentration());
    const FitResult result = fitTitrations(problem);
    for (std::size_t j = 0; j < c.truth.pks.size(); ++j) {
        EXPECT_NEAR(result.parameters[j].value, c.truth.pks[j], 1e-8) << "pKa" << j + 1;
    }
    EXPECT_NEAR(result.parameters.back().value / c.truth.concentration, 1.0, 1e-8);
    EXPECT_LT(result.residualSd, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Fit, RecoversNoiseFree,
    ::testing::Values(
        RecoveryCase{"acetic_with_base", acetic, 3.0, 11.5, 0.1},
        // Ammonium (NH4+, charge +1, pKa 9.25) entered as ammonia, titrated with 0.1 M HCl.
        RecoveryCase{"ammonia_with_acid", {{9.25}, 1, 0.05, 20, -0.1}, 11.0, 2.5, -0.1},
        // A diprotic acid (pKa 4.2 and 7.8) with base: three free parameters.
        RecoveryCase{"diprotic_with_base", {{4.2, 7.8}, 0, 0.05, 25, 0.1}, 3.2, 11.5, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// Gaussian noise of sigma 0.01 on the pH of 25 points, 300 seeded repetitions: the 95 %
// intervals of pKa and C each hold the true value in 95 +- 3 % of them. This checks the
// standard errors and Student's t, not only that the optimiser finds a minimum.
TEST(Fit, IntervalsHoldTheTruthNinetyFivePercentOfTheTime) {
    const ClosedFormTitration truth{{4.76}, 0, 0.1, 25, 0.1};
    std::vector<MeasuredPoint> exact;
    for (double pH : {3.2, 3.5, 3.8, 4.1, 4.3,  4.5,  4.7,  4.9,  5.1,  5.3,  5.5,  5.8, 6.1,
                      6.5, 7.0, 8.0, 9.0, 10.0, 10.5, 11.0, 11.2, 11.4, 11.6, 11.8, 12.0}) {
        exact.push_back({truth.volumeAt(pH), pH, exact.size() + 1});
    }
    std::mt19937 generator(20261216);
    std::normal_distribution<double> noise(0.0, 0.01);
    constexpr int repetitions = 300;
    int pkaHeld = 0;
    int concentrationHeld = 0;
    for (int r = 0; r < repetitions; ++r) {
        std::vector<MeasuredPoint> noisy = exact;
        for (MeasuredPoint& point : noisy) {
            point.pH += noise(generator);
        }
        FitProblem problem;
        problem.titrations = {titrationOf(truth, noisy)};
        problem.options.sigmaVolume = 0; // the volumes are exact here
        problem.free = {pka(0), concentration()};
        const FitResult result = fitTitrations(problem);
        const FittedParameter& p = result.parameters[0];
        const FittedParameter& c = result.parameters[1];
        pkaHeld += p.lower95 <= 4.76 && 4.76 <= p.upper95 ? 1 : 0;
        concentrationHeld += c.lower95 <= 0.1 && 0.1 <= c.upper95 ? 1 : 0;
    }
    EXPECT_NEAR(100.0 * pkaHeld / repetitions, 95.0, 3.0);
    EXPECT_NEAR(100.0 * concentrationHeld / repetitions, 95.0, 3.0);
}

// The reproduction of real lab files: 25 mL of 0.1 M acetic acid with 0.1 M NaOH, a point
// every mL from 0 to 40 (one at exactly 25.00, the end point), 0.02 pH Gaussian noise. Fitted
// with the default errors in both variables, every seed converges, near the truth, and the
// same data give the same result to the last bit.
TEST(Fit, ErrorsInBothVariablesConvergeOnEverySeedOfARealLabCurve) {
    std::vector<MeasuredPoint> exact;
    for (int v = 0; v <= 40; ++v) {
        exact.push_back({static_cast<double>(v), acetic.pHAt(v), exact.size() + 1});
    }
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 generator(seed);
        std::normal_distribution<double> noise(0.0, 0.02);
        std::vector<MeasuredPoint> noisy = exact;
        for (MeasuredPoint& point : noisy) {
            point.pH += noise(generator);
        }
        FitProblem problem;
        problem.titrations = {titrationOf(acetic, noisy)};
        problem.titrations[0].setup.sample.acids[0].pks = {4.5};
        problem.free = {pka(0), concentration()};
        FitResult result;
        ASSERT_NO_THROW(result = fitTitrations(problem)) << "seed " << seed;
        EXPECT_NEAR(result.parameters[0].value, 4.76, 0.05) << "seed " << seed;
        EXPECT_NEAR(result.parameters[1].value, 0.1, 0.002) << "seed " << seed;
        const FitResult again = fitTitrations(problem);
        EXPECT_EQ(again.parameters[0].value, result.parameters[0].value) << "seed " << seed;
        EXPECT_EQ(again.summary.evaluations, result.summary.evaluations) << "seed " << seed;
    }
}

// Noise on both the volumes (sigma 0.02 mL) and the pH (sigma 0.01), stated as such, 300
// seeded repetitions: the 95 % intervals of pKa and C each hold the truth in 95 +- 3 % of
// them. The volume noise moves the points along the curve, most visibly in the jump.
TEST(Fit, IntervalsHoldTheTruthWithNoiseOnBothVariables) {
    std::mt19937 generator(19);
    std::normal_distribution<double> pHNoise(0.0, 0.01);
    std::normal_distribution<double> volumeNoise(0.0, 0.02);
    constexpr int repetitions = 300;
    int pkaHeld = 0;
    int concentrationHeld = 0;
    for (int r = 0; r < repetitions; ++r) {
        std::vector<MeasuredPoint> points;
        for (int i = 1; i <= 30; ++i) {
            const double trueVolume = 1.0 * i;
            points.push_back({std::max(0.0, trueVolume + volumeNoise(generator)),
                              acetic.pHAt(trueVolume) + pHNoise(generator), points.size() + 1});
        }
        FitProblem problem;
        problem.titrations = {titrationOf(acetic, points)};
        problem.options.sigmaPh = 0.01;
        problem.options.sigmaVolume = 0.02;
        problem.free = {pka(0), concentration()};
        const FitResult result = fitTitrations(problem);
        const FittedParameter& p = result.parameters[0];
        const FittedParameter& c = result.parameters[1];
        pkaHeld += p.lower95 <= 4.76 && 4.76 <= p.upper95 ? 1 : 0;
        concentrationHeld += c.lower95 <= 0.1 && 0.1 <= c.upper95 ? 1 : 0;
    }
    EXPECT_NEAR(100.0 * pkaHeld / repetitions, 95.0, 3.0);
    EXPECT_NEAR(100.0 * concentrationHeld / repetitions, 95.0, 3.0);
}

// A point read 0.3 mL late in the jump lies far off the curve in pH but near it along the
// volume: the fit moves it back by about that much.
TEST(Fit, AVolumeMisreadInTheJumpIsCorrectedAlongTheVolume) {
    std::vector<MeasuredPoint> points;
    for (double v : {5.0, 10.0, 15.0, 20.0, 23.0, 24.0, 24.5, 24.8, 25.2, 25.5, 26.0, 27.0, 30.0}) {
        points.push_back({v, acetic.pHAt(v), points.size() + 1});
    }
    points[7].volume += 0.05; // 24.85 where 24.8 was added
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, points)};
    problem.options.sigmaVolume = 0.05;
    problem.free = {pka(0), concentration()};
    const FitResult result = fitTitrations(problem);
    EXPECT_NEAR(result.table[7].volumeCorrection, -0.05, 0.01);
    EXPECT_LT(std::fabs(result.table[7].residual), 0.05);
}

// Where chi2/dof is far above 1 the result says so in words: noise of 0.05 pH stated as 0.01.
TEST(Fit, AFitFarWorseThanTheStatedErrorsSaysSo) {
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<MeasuredPoint> points = acetic.points(3.0, 11.5, 0.2);
    for (MeasuredPoint& point : points) {
        point.pH += noise(generator);
    }
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, points)};
    problem.options.sigmaVolume = 0;
    problem.free = {pka(0), concentration()};
    const FitResult result = fitTitrations(problem);
    EXPECT_GT(result.reducedChiSquare, 10);
    EXPECT_NE(result.warning.find("do not describe these data"), std::string::npos)
        << result.warning;
    problem.options.sigmaPh = 0.05;
    EXPECT_EQ(fitTitrations(problem).warning, "");
}

// A sample that holds no strong base: freed, base is estimated near 0 (on either side) with
// a standard error, not refused because its error exceeds its own tiny value.
TEST(Fit, AStrongBaseNearZeroIsEstimatedWithItsError) {
    std::mt19937 generator(3);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<MeasuredPoint> points = acetic.points(3.0, 11.5, 0.1);
    for (MeasuredPoint& point : points) {
        point.pH += noise(generator);
    }
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, points)};
    problem.titrations[0].setup.sample.strongBase = 0.005;
    problem.options.sigmaVolume = 0;
    problem.free = {pka(0), {FitQuantity::StrongBase, 0, 0, 0}};
    const FitResult result = fitTitrations(problem);
    const FittedParameter& base = result.parameters[1];
    EXPECT_GT(base.standardError, 0);
    EXPECT_LT(base.standardError, 0.001);
    EXPECT_LE(base.lower95, 0.0);
    EXPECT_GE(base.upper95, 0.0);
}

TEST(Fit, TwoTitrationsShareTheirPka) {
    const ClosedFormTitration strong{{4.76}, 0, 0.1, 25, 0.1};
    const ClosedFormTitration weak{{4.76}, 0, 0.02, 50, 0.05};
    FitProblem problem;
    problem.titrations = {titrationOf(strong, strong.points(3.0, 11.5, 0.2)),
                          titrationOf(weak, weak.points(3.4, 11.0, 0.2))};
    problem.titrations[0].setup.sample.acids[0].pks = {4.3};
    problem.titrations[0].setup.sample.acids[0].concentration = 0.09;
    problem.titrations[1].setup.sample.acids[0].concentration = 0.024;
    problem.free = {pka(0), concentration(0), concentration(1)};
    const FitResult result = fitTitrations(problem);
    EXPECT_NEAR(named(result, "pKa1").value, 4.76, 1e-8);
    EXPECT_NEAR(named(result, "C#1").value, 0.1, 1e-10);
    EXPECT_NEAR(named(result, "C#2").value, 0.02, 1e-10);
    EXPECT_EQ(result.points,
              problem.titrations[0].points.size() + problem.titrations[1].points.size());
}

TEST(Fit, OffsetAndExcludedOutlier) {
    std::vector<MeasuredPoint> points = acetic.points(3.0, 11.5, 0.1);
    for (MeasuredPoint& point : points) {
        point.pH += 0.05; // an electrode that reads 0.05 high
    }
    points[20].pH += 1.0; // a misread point
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, points)};
    problem.titrations[0].excluded.assign(points.size(), false);
    problem.titrations[0].excluded[20] = true;
    problem.free = {pka(0), {FitQuantity::PhOffset, 0, 0, 0}};
    const FitResult result = fitTitrations(problem);
    EXPECT_NEAR(result.parameters[0].value, 4.76, 1e-8);
    EXPECT_NEAR(result.parameters[1].value, 0.05, 1e-8);
    EXPECT_EQ(result.points, points.size() - 1);
    ASSERT_EQ(result.table.size(), points.size());
    EXPECT_TRUE(result.table[20].excluded);
    EXPECT_NEAR(result.table[20].residual, 1.0, 1e-8);
}

// V_e = C V0 / C_T, so with C free its standard error is V0 s(C) / C_T.
TEST(Fit, EquivalencePointCarriesTheConcentrationsError) {
    std::vector<MeasuredPoint> points = acetic.points(3.0, 11.5, 0.25);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].pH += (i % 2 == 0 ? 0.01 : -0.01); // some scatter for non-zero errors
    }
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, points)};
    problem.free = {pka(0), concentration()};
    const FitResult result = fitTitrations(problem);
    ASSERT_EQ(result.equivalences.size(), 1u);
    const FittedParameter& c = result.parameters[1];
    EXPECT_NEAR(result.equivalences[0].volume, c.value * 25 / 0.1, 1e-9);
    EXPECT_NEAR(result.equivalences[0].standardError, c.standardError * 25 / 0.1, 1e-12);
    EXPECT_GT(result.equivalences[0].standardError, 0);
    EXPECT_EQ(result.equivalences[0].protons, 1);
}

// The points and standard errors of fittedEquivalences at a given covariance, from
// V = V0 N / D by hand: dV/dC = V0 (dN/dC) / D, dV/dC_T = -V / C_T for a strong titrant.
struct FittedPointsCase {
    const char* name;
    TitrationSetup setup;
    std::vector<FreeParameter> free;
    std::vector<double> covariance; // row-major, in the order of `free`
    std::vector<double> volumes;
    std::vector<double> standardErrors;
    std::vector<int> protons;
};

class FittedPoints : public ::testing::TestWithParam<FittedPointsCase> {};

TEST_P(FittedPoints, FollowTheLevelsAndTheirGradients) {
    const FittedPointsCase& c = GetParam();
    FitProblem problem;
    problem.free = c.free;
    const std::vector<FittedEquivalence> points =
        fittedEquivalences(problem, 0, c.setup, 0.0, 100.0, c.covariance);
    ASSERT_EQ(points.size(), c.volumes.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].volume, c.volumes[i], 1e-12) << i;
        EXPECT_NEAR(points[i].standardError, c.standardErrors[i], 1e-12) << i;
        EXPECT_EQ(points[i].protons, c.protons[i]) << i;
    }
}

TitrationSetup fittedSetup(std::vector<AcidComponent> acids, double strongBase, Titrant titrant) {
    TitrationSetup setup;
    setup.sample.acids = std::move(acids);
    setup.sample.strongBase = strongBase;
    setup.sampleVolume = 25;
    setup.titrant = titrant;
    setup.titrantConcentration = 0.1;
    return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedPoints,
    ::testing::Values(
        // Sodium acetate, 0.1 M acid and 0.1 M NaOH, with 0.1 M HCl: V = V0 C_B / C_T = 25 mL
        // (the level where the proton is back, the other at 0 mL is left out); dV/dC_B =
        // V0 / C_T = 250, dV/dC_T = -V0 C_B / C_T^2 = -250, dV/dC = 0. With variances 1e-6
        // and 4e-6 and no covariance: 250 sqrt(5e-6).
        FittedPointsCase{
            "AcetateWithAcid",
            fittedSetup({{{4.76}, 0, 0.1}}, 0.1, Titrant::StrongAcid),
            {{FitQuantity::StrongBase, 0, 0, 0}, {FitQuantity::TitrantConcentration, 0, 0, 0}},
            {1e-6, 0, 0, 4e-6},
            {25},
            {250 * std::sqrt(5e-6)},
            {1}},
        // Acetic acid entered as two components of 0.05 M of the same pKa: one point at
        // 25 mL taking both protons (not a second one half-way); dV/dC_i = V0 / C_T = 250 for
        // each, so var = 250^2 (a + b + 2 c) with a = 1e-6, b = 2e-6, c = 5e-7.
        FittedPointsCase{
            "OneAcidSplitInTwo",
            fittedSetup({{{4.76}, 0, 0.05}, {{4.76}, 0, 0.05}}, 0, Titrant::StrongBase),
            {{FitQuantity::AcidConcentration, 0, 0, 0}, {FitQuantity::AcidConcentration, 1, 0, 0}},
            {1e-6, 5e-7, 5e-7, 2e-6},
            {25},
            {250 * std::sqrt(4e-6)},
            {2}},
        // Phosphoric acid 0.04 M with 0.1 M NaOH: 10, 20 and 30 mL, dV/dC = m V0 / C_T.
        FittedPointsCase{"PhosphoricWithBase",
                         fittedSetup({{{2.15, 7.20, 12.35}, 0, 0.04}}, 0, Titrant::StrongBase),
                         {{FitQuantity::AcidConcentration, 0, 0, 0}},
                         {1e-8},
                         {10, 20, 30},
                         {250 * 1e-4, 500 * 1e-4, 750 * 1e-4},
                         {1, 2, 3}}),
    [](const ::testing::TestParamInfo<FittedPointsCase>& info) { return info.param.name; });

std::string fitFailure(const FitProblem& problem) {
    try {
        fitTitrations(problem);
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Fit) << failure.message();
        return failure.message();
    }
    ADD_FAILURE() << "the fit gave a result";
    return {};
}

TEST(FitFailures, APkaTheDataNeverReachIsNamed) {
    // pKa 12 from data that stop at pH 7.
    const ClosedFormTitration truth{{4.0, 12.0}, 0, 0.05, 25, 0.1};
    FitProblem problem;
    problem.titrations = {titrationOf(truth, truth.points(3.0, 7.0, 0.1))};
    problem.free = {pka(0), pka(1), concentration()};
    const std::string message = fitFailure(problem);
    EXPECT_NE(message.find("pKa2"), std::string::npos) << message;
    EXPECT_NE(message.find("cannot be determined"), std::string::npos) << message;
}

TEST(FitFailures, MoreParametersThanPointsAllow) {
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, acetic.points(4.0, 4.1, 0.1))};
    problem.free = {pka(0), concentration()};
    EXPECT_EQ(fitFailure(problem),
              "2 free parameter(s) need at least 3 points; the fit has 2 (after exclusions)");
}

TEST(FitFailures, ConfoundedPairIsNamed) {
    // Under ideal activities only C_B - C_S enters the charge balance: the sample's strong
    // base and strong acid move the curve as one, whatever the data.
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, acetic.points(3.0, 11.5, 0.1))};
    problem.titrations[0].setup.sample.strongBase = 0.01;
    problem.titrations[0].setup.sample.strongAcid = 0.01;
    problem.free = {pka(0), {FitQuantity::StrongBase, 0, 0, 0}, {FitQuantity::StrongAcid, 0, 0, 0}};
    const std::string message = fitFailure(problem);
    EXPECT_TRUE(message.find("base and acid are confounded") != std::string::npos ||
                message.find("acid and base are confounded") != std::string::npos)
        << message;
}

TEST(FitFailures, StartWhereTheModelFails) {
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, acetic.points(3.0, 11.5, 0.5))};
    problem.titrations[0].setup.sample.acids[0].concentration = -0.1;
    problem.free = {pka(0)};
    const std::string message = fitFailure(problem);
    EXPECT_TRUE(message.starts_with("the model cannot be computed at the starting values: "))
        << message;
}

TEST(FitFailures, NoConvergenceWithinTheEvaluationsAllowed) {
    FitProblem problem;
    problem.titrations = {titrationOf(acetic, acetic.points(3.0, 11.5, 0.1))};
    problem.titrations[0].setup.sample.acids[0].pks = {6.5};
    problem.free = {pka(0), concentration()};
    problem.options.maxEvaluations = 2;
    EXPECT_NE(fitFailure(problem).find("did not converge within 2 evaluations"), std::string::npos);
}

} // namespace
} // namespace corvane::analysis
