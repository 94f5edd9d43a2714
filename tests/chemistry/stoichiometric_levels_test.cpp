// SPDX-License-Identifier: GPL-3.0-or-later
// The levels of a titration as linear forms in the concentrations, worked out by hand from
// V0 (q_s(m) - e_s) = V (e_t - q_t(m)), e = C_B - C_S + sum (z_i + s_i) C_i, s_i an acid's
// counter-ions per molecule (stoichiometry.h).

#include "model/stoichiometry.h"
#include "model/titrant.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct Form {
    std::vector<double> acids;
    double strongBase;
    double strongAcid;
};

struct Level {
    Form sample;
    Form titrant;
    int protons;
    double volume; // NaN where the titrant brings nothing at the level
};

struct LevelsCase {
    std::string name;
    TitrationSetup setup;
    std::vector<Level> levels;
};

TitrationSetup strong(std::vector<AcidComponent> acids, double strongBase, Titrant titrant) {
    TitrationSetup s;
    s.sample.acids = std::move(acids);
    s.sample.strongBase = strongBase;
    s.sampleVolume = 25;
    s.titrant = titrant;
    s.titrantConcentration = 0.1;
    return s;
}

TitrationSetup withSolution(std::vector<AcidComponent> acids, Solution titrant) {
    TitrationSetup s = strong(std::move(acids), 0, Titrant::Solution);
    s.titrantSolution = std::move(titrant);
    return s;
}

Solution ammonia() {
    Solution s;
    s.acids = {{{9.25}, 1, 0.1}}; // NH4+ with no counter-ion: NH3
    return s;
}

class StoichiometricLevels : public ::testing::TestWithParam<LevelsCase> {};

void expectForm(const ConcentrationForm& found, const Form& expected, const std::string& what) {
    EXPECT_EQ(found.acids, expected.acids) << what;
    EXPECT_EQ(found.strongBase, expected.strongBase) << what;
    EXPECT_EQ(found.strongAcid, expected.strongAcid) << what;
}

TEST_P(StoichiometricLevels, AreTheLinearFormsWorkedOutByHand) {
    const LevelsCase& c = GetParam();
    const std::vector<StoichiometricLevel> levels = stoichiometricLevels(c.setup);
    ASSERT_EQ(levels.size(), c.levels.size());
    for (std::size_t m = 0; m < levels.size(); ++m) {
        const std::string what = "level " + std::to_string(m);
        expectForm(levels[m].sample, c.levels[m].sample, what + " sample");
        expectForm(levels[m].titrant, c.levels[m].titrant, what + " titrant");
        EXPECT_EQ(levels[m].protons, c.levels[m].protons) << what;
        const double volume = levels[m].volume(c.setup);
        if (std::isnan(c.levels[m].volume)) {
            EXPECT_FALSE(std::isfinite(volume)) << what;
        } else {
            EXPECT_NEAR(volume, c.levels[m].volume, 1e-12) << what;
        }
    }
}

constexpr double none = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, StoichiometricLevels,
    ::testing::Values(
        // 25 mL of 0.1 M phosphoric acid with 0.1 M NaOH: q_s(m) = m C, e_s = 0, so level m
        // is m C of sample base per litre and C_T per litre of titrant: 0, 25, 50, 75 mL.
        LevelsCase{"PhosphoricWithBase",
                   strong({{{2.15, 7.20, 12.35}, 0, 0.1}}, 0, Titrant::StrongBase),
                   {{{{0}, -1, 1}, {{}, 1, -1}, 0, 0},
                    {{{1}, -1, 1}, {{}, 1, -1}, 1, 25},
                    {{{2}, -1, 1}, {{}, 1, -1}, 2, 50},
                    {{{3}, -1, 1}, {{}, 1, -1}, 3, 75}}},
        // Sodium acetate (0.1 M acetic acid and 0.1 M NaOH) with 0.1 M HCl: e_s = C_B, the
        // titrant brings -C_T, so level 0 is V0 C_B / C_T = 25 mL with the one proton taken
        // up, level 1 (the proton given up) 0 mL.
        LevelsCase{"AcetateWithAcid",
                   strong({{{4.76}, 0, 0.1}}, 0.1, Titrant::StrongAcid),
                   {{{{0}, -1, 1}, {{}, 1, -1}, 1, 25}, {{{1}, -1, 1}, {{}, 1, -1}, 0, 0}}},
        // Acetic acid with ammonia: steps 4.76 (sample) and 9.25 (titrant). Ammonia brings
        // e_t = z C = 0.1 M of base up to its own step and nothing beyond it, so level 1 is
        // 25 mL, the one proton taken; level 2 has no volume.
        LevelsCase{"AceticWithAmmonia",
                   withSolution({{{4.76}, 0, 0.1}}, ammonia()),
                   {{{{0}, -1, 1}, {{1}, 1, -1}, 0, 0},
                    {{{1}, -1, 1}, {{1}, 1, -1}, 1, 25},
                    {{{1}, -1, 1}, {{0}, 1, -1}, 0, none}}},
        // An acid of charge +1 (NH4+) counts its charge as base held: -z in the sample's form.
        // Two components of equal pKa leave as one step.
        LevelsCase{
            "ChargedAndEqualPkas",
            strong({{{9.25}, 1, 0.05}, {{9.25}, 1, 0.05}}, 0, Titrant::StrongBase),
            {{{{-1, -1}, -1, 1}, {{}, 1, -1}, 0, -25}, {{{0, 0}, -1, 1}, {{}, 1, -1}, 2, 0}}},
        // Salts carry their counter-ions: sodium acetate as acetic acid with one Na+ per
        // molecule holds e_s = (z + s) C = C, so its forms take -(z + s) = -1 for the acid and
        // the levels are AcetateWithAcid's, 25 mL and 0 mL.
        LevelsCase{"AcetateSaltWithAcid",
                   strong({{{4.76}, 0, 0.1, 1}}, 0, Titrant::StrongAcid),
                   {{{{-1}, -1, 1}, {{}, 1, -1}, 1, 25}, {{{0}, -1, 1}, {{}, 1, -1}, 0, 0}}},
        // NH4Cl: z + s = 0, nothing held beyond the fully protonated form; its proton is taken
        // at V0 C / C_T = 25 mL.
        LevelsCase{"AmmoniumChlorideWithBase",
                   strong({{{9.25}, 1, 0.1, -1}}, 0, Titrant::StrongBase),
                   {{{{0}, -1, 1}, {{}, 1, -1}, 0, 0}, {{{1}, -1, 1}, {{}, 1, -1}, 1, 25}}}),
    [](const ::testing::TestParamInfo<LevelsCase>& info) { return info.param.name; });

// A strong titrant is a solution of C_T of Na+ or Cl- with the sample's pKw and activities.
TEST(TitrantAsSolution, IsTheStrongTitrantOrTheSolutionItself) {
    TitrationSetup s = strong({}, 0, Titrant::StrongBase);
    s.sample.pKw = 13.5;
    s.sample.activity = ActivityModel::Davies;
    const Solution base = titrantAsSolution(s);
    EXPECT_EQ(base.strongBase, 0.1);
    EXPECT_EQ(base.strongAcid, 0);
    EXPECT_TRUE(base.acids.empty());
    EXPECT_EQ(base.pKw, 13.5);
    EXPECT_EQ(base.activity, ActivityModel::Davies);
    s.titrant = Titrant::StrongAcid;
    EXPECT_EQ(titrantAsSolution(s).strongAcid, 0.1);
    EXPECT_EQ(titrantAsSolution(s).strongBase, 0);
    const TitrationSetup mixed = withSolution({}, ammonia());
    ASSERT_EQ(titrantAsSolution(mixed).acids.size(), 1u);
    EXPECT_EQ(titrantAsSolution(mixed).acids[0].charge, 1);
}

} // namespace
} // namespace corvane
