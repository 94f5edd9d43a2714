// SPDX-License-Identifier: GPL-3.0-or-later
// Titrants that are solutions: ammonia, acetic acid, sodium carbonate, against hand
// calculations; the flask they make; and titrants that cannot titrate their sample.

#include "model/failure.h"
#include "model/ph_grid.h"
#include "model/titration.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const AcidComponent acetic{{4.76}, 0, 0.1};
// NH4+ with no counter-ion: ammonia.
const AcidComponent ammonia{{9.25}, 1, 0.1};
const AcidComponent phosphoric{{2.15, 7.20, 12.35}, 0, 0.1};

Solution solutionOf(std::vector<AcidComponent> acids, double strongBase = 0,
                    double strongAcid = 0) {
    Solution s;
    s.acids = std::move(acids);
    s.strongBase = strongBase;
    s.strongAcid = strongAcid;
    return s;
}

TitrationSetup withSolution(Solution sample, Solution titrant, double sampleVolume = 25) {
    TitrationSetup s;
    s.sample = std::move(sample);
    s.sampleVolume = sampleVolume;
    s.titrant = Titrant::Solution;
    s.titrantSolution = std::move(titrant);
    return s;
}

std::vector<EquivalencePoint> stoichiometric(const Equivalences& points) {
    std::vector<EquivalencePoint> found;
    for (const EquivalencePoint& point : points.equivalence) {
        if (point.kind == EquivalenceKind::Stoichiometric) {
            found.push_back(point);
        }
    }
    return found;
}

// ---- Stoichiometric points and their pH, by hand ------------------------------------------

struct Expected {
    double volume;
    int protons;
    double pH; // NaN where the case does not work the pH out
    double phTolerance;
};

struct TitrantCase {
    std::string name;
    TitrationSetup setup;
    double lastVolume;
    std::vector<Expected> equivalence;
    std::vector<Expected> half;
};

class WeakTitrant : public ::testing::TestWithParam<TitrantCase> {};

TEST_P(WeakTitrant, ReachesItsStoichiometricPointsAtTheirPh) {
    const TitrantCase& c = GetParam();
    const Equivalences points = equivalencePoints(c.setup, 0.0, c.lastVolume);
    const auto check = [](const std::vector<EquivalencePoint>& found,
                          const std::vector<Expected>& expected, const char* what) {
        ASSERT_EQ(found.size(), expected.size()) << what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(std::string(what) + " " + std::to_string(i));
            EXPECT_NEAR(found[i].volume, expected[i].volume, 1e-9);
            EXPECT_EQ(found[i].protons, expected[i].protons);
            if (!std::isnan(expected[i].pH)) {
                EXPECT_NEAR(found[i].pH, expected[i].pH, expected[i].phTolerance);
            }
        }
    };
    check(stoichiometric(points), c.equivalence, "equivalence");
    check(points.halfEquivalence, c.half, "half-equivalence");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeakTitrant,
    ::testing::Values(
        // 25 mL 0.1 M HCl with 0.1 M ammonia: the acid is used up at 25 mL (protons 0: the
        // sample's strong acid), where the flask is 0.05 M NH4Cl: h^2 + Ka h = Ka C with
        // Ka = 10^-9.25 = 5.623e-10 and C = 0.05 gives h = 5.3026e-6, pH 5.2755. Ammonia's
        // own proton step makes no half-way point of the sample's.
        TitrantCase{"HydrochloricAcidWithAmmonia",
                    withSolution(solutionOf({}, 0, 0.1), solutionOf({ammonia})),
                    50,
                    {{25, 0, 5.2755, 0.002}},
                    {}},
        // 0.1 M acetic acid with 0.1 M ammonia: ammonium acetate at 25 mL, pH (4.76 + 9.25) / 2
        // = 7.005 (both ions at 0.05 M, far above Ka and Kw / Kb); half-way, at 12.5 mL, an
        // acetate buffer 1 : 1 beside inert ammonium, pH 4.76.
        TitrantCase{"AceticAcidWithAmmonia",
                    withSolution(solutionOf({acetic}), solutionOf({ammonia})),
                    50,
                    {{25, 1, 7.005, 0.005}},
                    {{12.5, 1, 4.76, 0.01}}},
        // The other way round: ammonia with 0.1 M acetic acid, the titrant giving the sample
        // back the one proton ammonia takes.
        TitrantCase{"AmmoniaWithAceticAcid",
                    withSolution(solutionOf({ammonia}), solutionOf({acetic})),
                    50,
                    {{25, 1, 7.005, 0.005}},
                    {{12.5, 1, 9.25, 0.01}}},
        // 25 mL 0.05 M Na2CO3 (carbonic acid and twice its concentration of NaOH) with 0.1 M
        // HCl as a titrant solution: HCO3- at 12.5 mL (0.0333 M, amphiprotic:
        // h^2 = K1 (K2 C + Kw) / (K1 + C) gives pH 8.339), H2CO3 at 25 mL (0.025 M:
        // h^2 + K1 h = K1 C, K1 = 10^-6.35, gives h = 1.0546e-4, pH 3.977).
        TitrantCase{
            "SodiumCarbonateWithHydrochloricAcid",
            withSolution(solutionOf({{{6.35, 10.33}, 0, 0.05}}, 0.1), solutionOf({}, 0, 0.1)),
            30,
            {{12.5, 1, 8.339, 0.005}, {25, 2, 3.977, 0.005}},
            {{6.25, 1, 10.33, 0.05}, {18.75, 2, 6.35, 0.05}}},
        // Phosphoric acid with ammonia: the first two protons (pKa 2.15 and 7.20, below
        // ammonium's 9.25) at 25 and 50 mL, the third (12.35) never.
        TitrantCase{"PhosphoricAcidWithAmmonia",
                    withSolution(solutionOf({phosphoric}), solutionOf({ammonia})),
                    100,
                    {{25, 1, nan, 0}, {50, 2, nan, 0}},
                    {{12.5, 1, nan, 0}, {37.5, 2, nan, 0}}}),
    [](const auto& info) { return info.param.name; });

// A strong acid met by a weak base still jumps: the curve's steepest point sits at the
// stoichiometric volume, to the width of the jump's asymmetry.
TEST(WeakTitrant, HydrochloricAcidWithAmmoniaHasItsInflectionAtTheEquivalence) {
    const TitrationSetup s = withSolution(solutionOf({}, 0, 0.1), solutionOf({ammonia}));
    const Equivalences points = equivalencePoints(s, 0.0, 50.0);
    std::vector<double> inflections;
    for (const EquivalencePoint& point : points.equivalence) {
        if (point.kind == EquivalenceKind::Inflection) {
            inflections.push_back(point.volume);
        }
    }
    ASSERT_EQ(inflections.size(), 1u);
    EXPECT_NEAR(inflections[0], 25.0, 0.05);
}

// ---- The flask --------------------------------------------------------------------------

// 25 mL of 0.1 M acetic acid and 10 mL of 0.05 M Na2CO3: the sample diluted by 25 / 35, the
// titrant by 10 / 35, the titrant's acid after the sample's.
TEST(WeakTitrant, FlaskDilutesSampleAndTitrantEachByItsShare) {
    const TitrationSetup s =
        withSolution(solutionOf({acetic}, 0, 0.01), solutionOf({{{6.35, 10.33}, 0, 0.05}}, 0.1));
    const Solution flask = mixtureAt(s, 10);
    ASSERT_EQ(flask.acids.size(), 2u);
    EXPECT_EQ(flask.acids[0].pks, acetic.pks);
    EXPECT_NEAR(flask.acids[0].concentration, 0.1 * 25 / 35, 1e-16);
    EXPECT_EQ(flask.acids[1].pks, (std::vector<double>{6.35, 10.33}));
    EXPECT_NEAR(flask.acids[1].concentration, 0.05 * 10 / 35, 1e-16);
    EXPECT_NEAR(flask.strongBase, 0.1 * 10 / 35, 1e-16);
    EXPECT_NEAR(flask.strongAcid, 0.01 * 25 / 35, 1e-16);

    const Solution start = mixtureAt(s, 0);
    ASSERT_EQ(start.acids.size(), 2u);
    EXPECT_EQ(start.acids[0].concentration, 0.1);
    EXPECT_EQ(start.acids[1].concentration, 0.0);
    EXPECT_EQ(start.strongBase, 0.0);
}

// The curve starts at the sample's own pH (no titrant's acid yet), in both activity models;
// its exact slope agrees with the pH's own central difference over 2e-4 mL.
TEST(WeakTitrant, CurveStartsAtTheSampleAndItsSlopeIsTheCurvesOwn) {
    for (ActivityModel activity : {ActivityModel::Ideal, ActivityModel::Davies}) {
        SCOPED_TRACE(activity == ActivityModel::Ideal ? "ideal" : "Davies");
        TitrationSetup s = withSolution(solutionOf({acetic}),
                                        solutionOf({ammonia, {{6.35, 10.33}, 0, 0.02}}, 0.04));
        s.sample.activity = activity;
        const double ka = std::pow(10.0, -4.76);
        const double h = (-ka + std::sqrt(ka * ka + 4 * ka * 0.1)) / 2;
        const std::vector<double> start{0.0};
        const double first = titrationCurve(s, start).front().pH;
        EXPECT_NEAR(first, -std::log10(h), activity == ActivityModel::Ideal ? 1e-7 : 0.05);

        for (double volume : {5.0, 17.0, 24.0}) {
            const double delta = 1e-4;
            const std::vector<double> volumes{volume - delta, volume, volume + delta};
            const std::vector<TitrationPoint> curve = titrationCurve(s, volumes);
            const double difference = (curve[2].pH - curve[0].pH) / (2 * delta);
            EXPECT_NEAR(curve[1].slope, difference, 1e-5 * std::fabs(difference) + 1e-9)
                << volume << " mL";
        }
    }
}

// The closed form V(pH) inverts the solved curve with a titrant solution too.
TEST(WeakTitrant, TitrantVolumeAtInvertsTheCurve) {
    const TitrationSetup s = withSolution(solutionOf({acetic}), solutionOf({ammonia}));
    const std::vector<double> volumes = volumeGrid(45, 10);
    for (const TitrationPoint& point : titrationCurve(s, volumes)) {
        if (point.volume > 0) {
            EXPECT_NEAR(titrantVolumeAt(s, point.pH), point.volume, 1e-8 * point.volume);
        }
    }
}

// ---- Titrants refused ---------------------------------------------------------------------

struct RefusedCase {
    std::string name;
    TitrationSetup setup;
    std::string message;
};

class RefusedTitrant : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTitrant, IsNamedNotDrawn) {
    const RefusedCase& c = GetParam();
    const std::vector<double> volumes = volumeGrid(50, 11);
    try {
        titrationCurve(c.setup, volumes);
        FAIL() << "drawn";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::Value);
        EXPECT_TRUE(failure.message().starts_with(c.message)) << failure.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTitrant,
    ::testing::Values(
        // Acetic acid added to acetic acid or to HCl, ammonia to sodium acetate: no proton
        // passes from one to the other.
        RefusedCase{"AcidToAcid", withSolution(solutionOf({acetic}), solutionOf({acetic})),
                    "the titrant cannot titrate this sample"},
        RefusedCase{"WeakAcidToStrongAcid",
                    withSolution(solutionOf({}, 0, 0.1), solutionOf({acetic})),
                    "the titrant cannot titrate this sample"},
        RefusedCase{"BaseToBase", withSolution(solutionOf({acetic}, 0.1), solutionOf({ammonia})),
                    "the titrant cannot titrate this sample"},
        RefusedCase{"Nothing", withSolution(solutionOf({acetic}), solutionOf({})),
                    "the titrant holds nothing to titrate with"},
        RefusedCase{"AbsentAcid", withSolution(solutionOf({acetic}), solutionOf({{{9.25}, 1, 0}})),
                    "the titrant: the concentration of acid 1, 0.0 mol/L, is not positive"},
        RefusedCase{"NegativeBase", withSolution(solutionOf({acetic}), solutionOf({ammonia}, -0.1)),
                    "the titrant: the strong base concentration"},
        // A titrant solution is held to the limit of any solution, each of its own
        // concentrations: no strong titrant's concentration is there to check.
        RefusedCase{"AcidAboveTheLimit",
                    withSolution(solutionOf({acetic}), solutionOf({{{9.25}, 1, 61}})),
                    "the titrant: the concentration of acid 1, 61.0 mol/L, is above 60.0 mol/L"},
        RefusedCase{"BaseAboveTheLimit",
                    withSolution(solutionOf({acetic}), solutionOf({ammonia}, 61)),
                    "the titrant: the strong base concentration, 61.0 mol/L, is above 60.0 mol/L"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvane
