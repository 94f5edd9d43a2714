// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"
#include "model/ph_grid.h"
#include "model/titration.h"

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

TitrationSetup setup(std::vector<AcidComponent> acids, double sampleVolume, Titrant titrant,
                     double titrantConcentration, double strongBase = 0, double strongAcid = 0) {
    TitrationSetup s;
    s.sample.acids = std::move(acids);
    s.sample.strongBase = strongBase;
    s.sample.strongAcid = strongAcid;
    s.sampleVolume = sampleVolume;
    s.titrant = titrant;
    s.titrantConcentration = titrantConcentration;
    return s;
}

const AcidComponent acetic{{4.76}, 0, 0.1};
const AcidComponent phosphoric{{2.15, 7.20, 12.35}, 0, 0.1};
const AcidComponent carbonic{{6.35, 10.33}, 0, 0.05};
constexpr Titrant base = Titrant::StrongBase;
constexpr Titrant acid = Titrant::StrongAcid;

// ---- A strong acid titrated with a strong base, against its closed form -------------------
//
// 0.1 M HCl, 25 mL, with 0.1 M NaOH: the flask holds d = (C V0 - C_T V) / (V0 + V) of excess
// strong acid, and h - Kw / h = d gives h = d / 2 + sqrt(d^2 / 4 + Kw), taken past the
// equivalence point (d < 0) as Kw / (-d / 2 + sqrt(d^2 / 4 + Kw)) to avoid cancellation.
// Differentiating h - Kw / h = d: dh (1 + Kw / h^2) = dd, with dd/dV = -(C_T + d) / (V0 + V),
// so dpH/dV = -dh / (ln10 h dV) = (C_T + d) / ((V0 + V) ln10 (h + Kw / h)).
TEST(TitrationCurve, StrongAcidFollowsItsClosedForm) {
    const TitrationSetup s = setup({}, 25, base, 0.1, 0, 0.1);
    const auto excess = [](double v) { return (0.1 * 25 - 0.1 * v) / (25 + v); };
    const auto hydrogen = [&](double v) {
        const double d = excess(v);
        const double root = std::sqrt(d * d / 4 + 1e-14);
        return d >= 0 ? d / 2 + root : 1e-14 / (-d / 2 + root);
    };
    const std::vector<double> volumes = volumeGrid(50, 101);
    const std::vector<TitrationPoint> curve = titrationCurve(s, volumes);
    ASSERT_EQ(curve.size(), volumes.size());
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const double v = volumes[i];
        const double h = hydrogen(v);
        EXPECT_EQ(curve[i].volume, v);
        EXPECT_NEAR(curve[i].pH, -std::log10(h), 1e-9) << v << " mL";
        const double slope = (0.1 + excess(v)) / ((25 + v) * std::numbers::ln10 * (h + 1e-14 / h));
        EXPECT_NEAR(curve[i].slope, slope, 1e-8 * slope) << v << " mL";
    }
}

// ---- pH(V) solved at each point and the closed form V(pH) are inverses --------------------

struct InverseCase {
    std::string name;
    TitrationSetup setup;
    double finalVolume;
};

class TitrationInverse : public ::testing::TestWithParam<InverseCase> {};

TEST_P(TitrationInverse, ClosedFormVolumeGivesBackEveryVolume) {
    const InverseCase& c = GetParam();
    const std::vector<double> volumes = volumeGrid(c.finalVolume, 201);
    const std::vector<TitrationPoint> curve = titrationCurve(c.setup, volumes);
    for (const TitrationPoint& point : curve) {
        if (point.volume == 0) {
            continue; // the starting pH may map to a volume of either sign within rounding
        }
        EXPECT_NEAR(titrantVolumeAt(c.setup, point.pH), point.volume, 1e-9 * c.finalVolume)
            << "pH " << point.pH;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitrationInverse,
    ::testing::Values(InverseCase{"AceticWithNaoh", setup({acetic}, 25, base, 0.1), 50},
                      InverseCase{"PhosphoricWithNaoh", setup({phosphoric}, 20, base, 0.1), 80},
                      InverseCase{"AmmoniaWithHcl", setup({{{9.25}, 1, 0.1}}, 25, acid, 0.1), 50},
                      InverseCase{"SodiumCarbonateWithHcl", setup({carbonic}, 25, acid, 0.1, 0.1),
                                  40},
                      InverseCase{"GlycineHydrochlorideWithNaoh",
                                  setup({{{2.34, 9.60}, 1, 0.05}}, 10, base, 0.05, 0, 0.05), 35}),
    [](const auto& info) { return info.param.name; });

// ---- Equivalence and half-equivalence points of one acid ----------------------------------

struct Expected {
    double volume;
    double pH;
    int protons;
};

struct EquivalenceCase {
    std::string name;
    TitrationSetup setup;
    double finalVolume;
    std::vector<Expected> equivalence;
    std::vector<Expected> half;
    double phTolerance;
};

class StoichiometricEquivalence : public ::testing::TestWithParam<EquivalenceCase> {};

// The points of `kind` in `all`, which may hold inflection points beside them.
void expectPoints(const std::vector<EquivalencePoint>& all, EquivalenceKind kind,
                  const std::vector<Expected>& expected, double tolerance) {
    std::vector<EquivalencePoint> found;
    for (const EquivalencePoint& point : all) {
        if (point.kind == kind) {
            found.push_back(point);
        }
    }
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].volume, expected[i].volume, 1e-12 * expected[i].volume);
        EXPECT_NEAR(found[i].pH, expected[i].pH, tolerance) << found[i].volume << " mL";
        EXPECT_EQ(found[i].protons, expected[i].protons) << found[i].volume << " mL";
    }
}

TEST_P(StoichiometricEquivalence, LieAtWholeAndHalfProtonsPerMolecule) {
    const EquivalenceCase& c = GetParam();
    const std::vector<double> volumes = volumeGrid(c.finalVolume, 101);
    const Equivalences points = equivalencePoints(c.setup, titrationCurve(c.setup, volumes));
    expectPoints(points.equivalence, EquivalenceKind::Stoichiometric, c.equivalence, c.phTolerance);
    expectPoints(points.halfEquivalence, EquivalenceKind::HalfEquivalence, c.half, c.phTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoichiometricEquivalence,
    ::testing::Values(
        // V_eq = C V0 / C_T = 25 mL: 0.05 M acetate, [OH-] = sqrt(Kb C) = 5.3639e-6, pH
        // 8.7295. Half-way, 12.5 mL: pH = pKa + log((Cb + h) / (C - Cb - h)) with
        // Cb = 0.03333, h = 1.74e-5: 4.76 + 4.5e-4.
        EquivalenceCase{"AceticWithNaoh",
                        setup({acetic}, 25, base, 0.1),
                        50,
                        {{25, 8.7295, 1}},
                        {{12.5, 4.76045, 1}},
                        2e-4},
        // 20, 40, 60 mL. At 20 mL, 0.05 M NaH2PO4 with [H2PO4-] = 0.994 C after the two
        // neighbouring species: h^2 = K1 K2 D / (K1 + D), pH 4.7039. At 40 mL, 0.0333 M
        // Na2HPO4, D = 0.9945 C: h^2 = K2 (K3 D + Kw) / (K2 + D), pH 9.6630. At 60 mL,
        // 0.025 M Na3PO4, Kb = Kw / K3 = 0.022387: OH^2 + Kb OH - Kb C = 0, pH 12.1755.
        // Half-way: at 10 mL h^2 + (Cb + K1) h - K1 (C - Cb) = 0 with C = 0.0667,
        // Cb = 0.0333: pH 2.2860; at 30 mL pKa2 = 7.2000; at 50 mL, 0.01429 M each of
        // HPO4 2- and PO4 3-: x^2 + (a + Kb) x - Kb a = 0 for x = [OH-], pH 11.8619.
        EquivalenceCase{"PhosphoricWithNaoh",
                        setup({phosphoric}, 20, base, 0.1),
                        70,
                        {{20, 4.7039, 1}, {40, 9.6630, 2}, {60, 12.1755, 3}},
                        {{10, 2.2860, 1}, {30, 7.2000, 2}, {50, 11.8619, 3}},
                        1e-3},
        // Na2CO3 0.05 M, 25 mL, with 0.1 M HCl: HCO3- at 12.5 mL (0.0333 M, D = 0.9795 C):
        // h^2 = K1 (K2 D + Kw) / (K1 + D), pH 8.3386; CO2 at 25 mL (0.025 M):
        // h^2 + K1 h - K1 C = 0, pH 3.9769. Half-way: at 6.25 mL 0.02 M each of CO3 2-
        // and HCO3-, with x = [OH-]: x^2 + (a + Kb) x - Kb a = 0, Kb = Kw / K2: pH 10.3209;
        // at 18.75 mL pKa1 + log((a + h) / (a - h)) = 6.35003.
        EquivalenceCase{"SodiumCarbonateWithHcl",
                        setup({carbonic}, 25, acid, 0.1, 0.1),
                        30,
                        {{12.5, 8.3386, 1}, {25, 3.9769, 2}},
                        {{6.25, 10.3209, 1}, {18.75, 6.35003, 2}},
                        1e-3},
        // The sample's HCl is used up first, at 25 mL (0.05 M acetic acid:
        // h^2 + Ka h - Ka C = 0, pH 3.0346), then the acid at 50 mL (0.0333 M acetate,
        // [OH-] = sqrt(Kb C), pH 8.6415). Half-way to the second, at 37.5 mL: 0.02 M each,
        // 4.76 + log((0.02 + h) / (0.02 - h)) = 4.76076.
        EquivalenceCase{"HclAndAceticWithNaoh",
                        setup({acetic}, 25, base, 0.1, 0, 0.1),
                        60,
                        {{25, 3.0346, 0}, {50, 8.6415, 1}},
                        {{37.5, 4.76076, 1}},
                        2e-4},
        // No weak acid: neutral at the one equivalence point.
        EquivalenceCase{
            "HclWithNaoh", setup({}, 25, base, 0.1, 0, 0.1), 50, {{25, 7.0, 0}}, {}, 1e-6}),
    [](const auto& info) { return info.param.name; });

// With activities, half-way to the equivalence point of 25 mL of 0.1 M acetic acid with
// 0.1 M NaOH (12.5 mL: C = 0.0667, Cb = 0.0333 M), pH = pKa + log gamma1 + log([A-]/[HA]).
// I = Cb + h = 0.0333577: log gamma1 = -0.509 (0.182641 / 1.182641 - 0.0100073) = -0.073514;
// h = 10^-4.6871 / gamma1 = 2.44e-5 gives log((Cb + h) / (C - Cb - h)) = 6.35e-4:
// pH = 4.76 - 0.073514 + 0.000635 = 4.687121.
TEST(TitrationWithActivities, HalfWayPhIsThePkaShiftedByLogGamma) {
    TitrationSetup s = setup({acetic}, 25, base, 0.1);
    s.sample.activity = ActivityModel::Davies;
    const std::vector<TitrationPoint> curve = titrationCurve(s, volumeGrid(50, 101));
    const Equivalences points = equivalencePoints(s, curve);
    ASSERT_EQ(points.halfEquivalence.size(), 1u);
    EXPECT_NEAR(points.halfEquivalence[0].pH, 4.687121, 3e-6);
    EXPECT_NEAR(curve[25].volume, 12.5, 1e-12);
    EXPECT_EQ(curve[25].pH, points.halfEquivalence[0].pH);
}

// ---- Grids and the flask -----------------------------------------------------------------

TEST(VolumeGrid, RunsEvenlyFromZeroToTheFinalVolume) {
    const std::vector<double> grid = volumeGrid(50, 501);
    ASSERT_EQ(grid.size(), 501u);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        EXPECT_NEAR(grid[i], 0.1 * static_cast<double>(i), 1e-12);
    }
    EXPECT_EQ(grid.front(), 0.0);
    EXPECT_EQ(grid.back(), 50.0);
}

TEST(VolumeSteps, EndAtTheLastStepNotBeyondTheFinalVolume) {
    struct Case {
        double finalVolume, step;
        std::vector<double> expected;
    };
    for (const Case& c :
         {Case{1.0, 0.3, {0, 0.3, 0.6, 0.9}}, Case{1.0, 0.25, {0, 0.25, 0.5, 0.75, 1.0}}}) {
        const std::vector<double> steps = volumeSteps(c.finalVolume, c.step);
        ASSERT_EQ(steps.size(), c.expected.size()) << c.step;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_NEAR(steps[i], c.expected[i], 1e-15);
        }
    }
    // 0 ... 999999 mL by 1 mL: exactly the largest grid allowed.
    EXPECT_EQ(volumeSteps(999999, 1).size(), maxGridPoints);
    // In binary 0.3 / 0.1 is a little less than 3 and 3 x 0.1 a little more than 0.3, and
    // 3 x 0.3 a little less than 0.9: whole numbers of steps still end at the final volume.
    const std::vector<double> tenths = volumeSteps(0.3, 0.1);
    ASSERT_EQ(tenths.size(), 4u);
    EXPECT_EQ(tenths.back(), 0.3);
    EXPECT_EQ(volumeSteps(0.9, 0.3).back(), 0.9);
    EXPECT_EQ(volumeSteps(50, 0.1).size(), 501u);
}

// 25 mL of 0.1 M acetic acid with 0.02 M NaOH, after 25 mL of 0.1 M NaOH: everything from
// the sample halved, and the titrant at 0.1 x 25 / 50 = 0.05 M.
TEST(MixtureAt, DilutesTheSampleAndAddsTheTitrant) {
    const Solution flask = mixtureAt(setup({acetic}, 25, base, 0.1, 0.02, 0.01), 25);
    ASSERT_EQ(flask.acids.size(), 1u);
    EXPECT_DOUBLE_EQ(flask.acids[0].concentration, 0.05);
    EXPECT_DOUBLE_EQ(flask.strongBase, 0.01 + 0.05);
    EXPECT_DOUBLE_EQ(flask.strongAcid, 0.005);
    const Solution acidFlask = mixtureAt(setup({acetic}, 25, acid, 0.1), 75);
    EXPECT_DOUBLE_EQ(acidFlask.acids[0].concentration, 0.025);
    EXPECT_DOUBLE_EQ(acidFlask.strongAcid, 0.075);
    EXPECT_EQ(acidFlask.strongBase, 0.0);
}

// ---- Refused inputs ----------------------------------------------------------------------

struct RefusedCase {
    std::string name;
    std::function<void()> call;
    FailureKind kind;
    std::string named;
};

class RefusedTitration : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTitration, FailsNamingTheInput) {
    const RefusedCase& c = GetParam();
    try {
        c.call();
        ADD_FAILURE() << "accepted";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), c.kind);
        EXPECT_NE(failure.message().find(c.named), std::string::npos) << failure.message();
    }
}

const std::vector<double> someVolumes{0, 10, 20};

TitrationSetup daviesSetup() {
    TitrationSetup s = setup({acetic}, 25, base, 0.1);
    s.sample.activity = ActivityModel::Davies;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTitration,
    ::testing::Values(
        RefusedCase{"ZeroSampleVolume",
                    [] { titrationCurve(setup({acetic}, 0, base, 0.1), someVolumes); },
                    FailureKind::Value, "sample volume"},
        RefusedCase{"NanSampleVolume",
                    [] { titrationCurve(setup({acetic}, nan, base, 0.1), someVolumes); },
                    FailureKind::Value, "sample volume"},
        RefusedCase{"ZeroTitrant",
                    [] { titrationCurve(setup({acetic}, 25, base, 0), someVolumes); },
                    FailureKind::Value, "titrant concentration"},
        RefusedCase{"NegativeTitrant", [] { titrantVolumeAt(setup({acetic}, 25, base, -0.1), 7); },
                    FailureKind::Value, "titrant concentration"},
        RefusedCase{"BadSample",
                    [] {
                        titrationCurve(setup({{{4.76}, 0, -1}}, 25, base, 0.1), someVolumes);
                    },
                    FailureKind::Value, "concentration of acid 1"},
        RefusedCase{"NoVolumes", [] { titrationCurve(setup({acetic}, 25, base, 0.1), {}); },
                    FailureKind::EmptyGrid, "titrant volumes"},
        // 0.01 M HCl into 1e-312 mL of water: at the start dpH/dV = -C_T / ((V0 + V) ln10
        // (h + Kw / h)) = -0.01 / (1e-312 x 2.3 x 2e-7), about -2e315 pH/mL, beyond the
        // largest double (1.8e308).
        RefusedCase{
            "SlopeBeyondTheDoubleRange",
            [] {
                titrationCurve(setup({}, 1e-312, acid, 0.01), std::vector<double>{0, 1e-318});
            },
            FailureKind::Range, "slope of the curve"},
        RefusedCase{"NegativeVolume",
                    [] {
                        const std::vector<double> v{0, -1};
                        titrationCurve(setup({acetic}, 25, base, 0.1), v);
                    },
                    FailureKind::Value, "titrant volume 2"},
        RefusedCase{"NanVolume",
                    [] {
                        const std::vector<double> v{0, nan};
                        titrationCurve(setup({acetic}, 25, base, 0.1), v);
                    },
                    FailureKind::Value, "titrant volume 2"},
        RefusedCase{"VolumesNotRising",
                    [] {
                        const std::vector<double> v{0, 5, 5};
                        titrationCurve(setup({acetic}, 25, base, 0.1), v);
                    },
                    FailureKind::Value, "titrant volume 3"},
        RefusedCase{"GridOfNoPoints", [] { volumeGrid(50, 0); }, FailureKind::EmptyGrid,
                    "no points"},
        RefusedCase{"GridOfOnePoint", [] { volumeGrid(50, 1); }, FailureKind::Value, "two points"},
        RefusedCase{"GridToZero", [] { volumeGrid(0, 11); }, FailureKind::Value, "final volume"},
        RefusedCase{"ZeroStep", [] { volumeSteps(50, 0); }, FailureKind::Value, "volume step"},
        // One volume, 0 mL, is no curve, as a grid of one point is not.
        RefusedCase{"StepBeyondTheFinalVolume", [] { volumeSteps(0.5, 1); }, FailureKind::Value,
                    "at least two points: a step of 1.0 mL goes beyond the final volume, 0.5 mL"},
        RefusedCase{"TitrantBeyondAnySolution",
                    [] { titrationCurve(setup({acetic}, 25, base, 61), someVolumes); },
                    FailureKind::Value, "the titrant concentration, 61.0 mol/L, is above 60.0"},
        // 1e308 mL of sample and 1.7e308 mL of titrant: together beyond the largest double.
        RefusedCase{
            "VolumesThatOverflow",
            [] {
                titrationCurve(setup({acetic}, 1e308, base, 0.1), std::vector<double>{0, 1.7e308});
            },
            FailureKind::Range, "volumes together, 1e+308 + 1.7e+308 mL"},
        // 1e-300 mL of sample in 1e300 mL: 0.1 x 1e-600 M is no double.
        RefusedCase{"DilutedBeyondTheDoubleRange",
                    [] { mixtureAt(setup({acetic}, 1e-300, base, 0.1), 1e300); },
                    FailureKind::Range, "acid 1 is diluted below"},
        RefusedCase{"StepsBeyondMemory", [] { volumeSteps(1e300, 1e-300); }, FailureKind::Length,
                    "points"},
        // 1000 mL by 1e-6 mL is 1e9 steps, far past the bound, though it would fit a vector.
        RefusedCase{"StepsBeyondTheGridBound", [] { volumeSteps(1000, 1e-6); }, FailureKind::Length,
                    "at most 1000000"},
        // 0 ... 1e6 mL by 1 mL is 1000001 volumes, one past the bound.
        RefusedCase{"StepsOnePastTheGridBound", [] { volumeSteps(1e6, 1); }, FailureKind::Length,
                    "at most 1000000"},
        RefusedCase{"GridOnePastTheBound", [] { volumeGrid(50, maxGridPoints + 1); },
                    FailureKind::Length, "at most 1000000"},
        RefusedCase{"ClosedFormOfAMixture",
                    [] {
                        titrantVolumeAt(setup({acetic, phosphoric}, 25, base, 0.1), 7);
                    },
                    FailureKind::Value, "one acid"},
        RefusedCase{"ClosedFormWithActivities", [] { titrantVolumeAt(daviesSetup(), 7); },
                    FailureKind::Value, "ideal"},
        // 0.1 M NaOH itself has pH 13: no volume of it takes the flask to 13.5.
        RefusedCase{"PhBeyondTheTitrant",
                    [] { titrantVolumeAt(setup({acetic}, 25, base, 0.1), 13.5); },
                    FailureKind::Range, "never reaches pH 13.5"},
        // 0.1 M acetic acid starts at 2.88; a base only raises it.
        RefusedCase{"PhBeforeTheStart",
                    [] { titrantVolumeAt(setup({acetic}, 25, base, 0.1), 2.0); },
                    FailureKind::Range, "never reaches pH 2.0"},
        RefusedCase{"NanPh", [] { titrantVolumeAt(setup({acetic}, 25, base, 0.1), nan); },
                    FailureKind::Value, "pH"},
        RefusedCase{"EquivalenceOfNoCurve",
                    [] { equivalencePoints(setup({acetic}, 25, base, 0.1), {}); },
                    FailureKind::EmptyGrid, "curve"},
        RefusedCase{"FlaskOfNoSample", [] { mixtureAt(setup({acetic}, 0, base, 0.1), 0); },
                    FailureKind::Value, "sample volume"},
        RefusedCase{"FlaskAtNegativeVolume", [] { mixtureAt(setup({acetic}, 25, base, 0.1), -1); },
                    FailureKind::Value, "titrant volume"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvane
