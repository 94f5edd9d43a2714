// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a titrant that is a solution of components from the titration window's form,
// without a window: its meaning (sample.h's convention), the default final volume from its
// stoichiometry, and the titrants refused.

#include "form/titration_request.h"
#include "model/failure.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace corvane {
namespace {

class SolutionTitrantForm : public TitrationForm {
public:
    SolutionTitrantForm() {
        for (TitrationInput input : titrationInputs) {
            texts[input] = std::string(defaultText(input));
        }
    }
    std::string text(TitrationInput input) const override { return texts.at(input); }
    std::size_t componentCount() const override { return rows.size(); }
    ComponentRow component(std::size_t row) const override { return rows.at(row); }
    Titrant titrant() const override { return Titrant::Solution; }
    ActivityModel activity() const override { return ActivityModel::Ideal; }
    std::size_t titrantComponentCount() const override { return titrantRows.size(); }
    ComponentRow titrantComponent(std::size_t row) const override { return titrantRows.at(row); }
    std::string titrantText(TitrationInput input) const override { return titrantTexts.at(input); }

    std::map<TitrationInput, std::string> texts;
    std::vector<ComponentRow> rows;
    std::vector<ComponentRow> titrantRows;
    std::map<TitrationInput, std::string> titrantTexts{{TitrationInput::StrongAcid, "0"},
                                                       {TitrationInput::StrongBase, "0"}};
};

ComponentRow namedRow(const char* pkas, const char* concentration, const char* charge,
                      const char* equivalents, const char* name = "") {
    ComponentRow component;
    component.name = name;
    component.pkas = pkas;
    component.concentration = concentration;
    component.charge = charge;
    component.baseEquivalents = equivalents;
    return component;
}

// Ammonia is ammonium (NH4+, pKa 9.25) that has given its proton to strong base: the model's
// NH4+ with no counter-ion.
const ComponentRow ammonia = namedRow("9.25", "0.1", "1", "1", "ammonium");

// 25 mL of 0.1 M HCl with 0.1 M ammonia: the acid is used up at 0.1 x 25 / 0.1 = 25 mL, so
// the final volume defaults to 1.5 x 25 = 37.5 mL.
TEST(TitrantSolutionRequest, ReadsAmmoniaAsTheSolutionOfItsComponents) {
    SolutionTitrantForm form;
    form.texts[TitrationInput::StrongAcid] = "0.1";
    form.titrantRows = {ammonia};
    const TitrationRequest request = readTitrationRequest(form);
    EXPECT_EQ(request.setup.titrant, Titrant::Solution);
    const Solution& titrant = request.setup.titrantSolution;
    ASSERT_EQ(titrant.acids.size(), 1u);
    EXPECT_EQ(titrant.acids[0].pks, (std::vector<double>{9.25}));
    EXPECT_EQ(titrant.acids[0].charge, 1);
    EXPECT_EQ(titrant.acids[0].concentration, 0.1);
    EXPECT_EQ(titrant.strongBase, 0.0);
    EXPECT_EQ(titrant.strongAcid, 0.0);
    EXPECT_EQ(request.titrant.components.size(), 1u);
    EXPECT_TRUE(request.finalVolumeDefaulted);
    EXPECT_NEAR(request.finalVolume, 37.5, 1e-12);
}

// Sodium carbonate typed as carbonic acid with 2 equivalents of base, 0.05 M, with 0.02 M
// NaOH beside it, into 25 mL of 0.1 M HCl and 0.01 M acetic acid. The titrant holds
// e_t = 2 x 0.05 + 0.02 = 0.12 mol/L of base beyond fully protonated carbonic acid; the
// sample -0.1. By levels (stoichiometry.h), V = 25 (q_s - e_s) / (e_t - q_t):
//   below 4.76 (HCl used up)              25 x 0.1 / 0.12          = 20.83 mL
//   4.76 ... 6.35 (acetic acid too)        25 x 0.11 / 0.12         = 22.92 mL
//   6.35 ... 10.33 (carbonate at HCO3-)    25 x 0.11 / (0.12 - 0.05) = 39.29 mL
//   above 10.33 (carbonate at CO3 2-)      25 x 0.11 / (0.12 - 0.1)  = 137.5 mL,
// the last taken by the NaOH alone; the final volume defaults to 1.5 x 137.5 mL. The
// titrant's pKw and activities are the sample's.
TEST(TitrantSolutionRequest, DefaultsTheFinalVolumeFromTheLastStoichiometricPoint) {
    SolutionTitrantForm form;
    form.texts[TitrationInput::StrongAcid] = "0.1";
    form.texts[TitrationInput::PKw] = "13.8";
    form.rows = {namedRow("4.76", "0.01", "0", "0")};
    form.titrantRows = {namedRow("6.35, 10.33", "0.05", "0", "2")};
    form.titrantTexts[TitrationInput::StrongBase] = "0.02";
    const TitrationRequest request = readTitrationRequest(form);
    const Solution& titrant = request.setup.titrantSolution;
    ASSERT_EQ(titrant.acids.size(), 1u);
    EXPECT_EQ(titrant.strongBase, 0.02);         // the NaOH; the carbonate's Na+ stays with it
    EXPECT_EQ(titrant.acids[0].spectators, 2.0); // Na2CO3: 2 Na+ per carbonate
    EXPECT_NEAR(strongIons(titrant).cations, 0.12, 1e-15); // 2 x 0.05 of Na+, and the NaOH
    EXPECT_EQ(titrant.pKw, 13.8);
    EXPECT_NEAR(request.finalVolume, 1.5 * 25 * 0.11 / 0.02, 1e-9);
}

struct RefusedCase {
    std::string name;
    std::vector<ComponentRow> sample;
    std::string sampleStrongAcid;
    std::vector<ComponentRow> titrant;
    std::string titrantStrongBase;
    std::string message;
};

class RefusedTitrantSolution : public ::testing::TestWithParam<RefusedCase> {};

// Refused under the inputs, naming no field or cell of the sample's.
TEST_P(RefusedTitrantSolution, IsNamedUnderTheInputs) {
    const RefusedCase& c = GetParam();
    SolutionTitrantForm form;
    form.rows = c.sample;
    form.texts[TitrationInput::StrongAcid] = c.sampleStrongAcid;
    form.titrantRows = c.titrant;
    form.titrantTexts[TitrationInput::StrongBase] = c.titrantStrongBase;
    try {
        readTitrationRequest(form);
        FAIL() << "read";
    } catch (const InputFailure& failure) {
        EXPECT_FALSE(failure.input().has_value());
        EXPECT_FALSE(failure.cell().has_value());
        EXPECT_TRUE(failure.message().starts_with(c.message)) << failure.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTitrantSolution,
    ::testing::Values(
        // Acetic acid added to acetic acid: no equivalence point at any volume.
        RefusedCase{"CannotTitrate",
                    {namedRow("4.76", "0.1", "0", "0")},
                    "0",
                    {namedRow("4.76", "0.1", "0", "0")},
                    "0",
                    "the titrant cannot titrate this sample"},
        RefusedCase{"Empty", {}, "0.1", {}, "0", "the titrant solution holds nothing"},
        RefusedCase{"BadCell",
                    {},
                    "0.1",
                    {namedRow("9.25", "zero", "1", "1")},
                    "0",
                    "Titrant component 1, C (mol/L): \"zero\" is not a number"},
        RefusedCase{"NegativeBase",
                    {},
                    "0.1",
                    {ammonia},
                    "-1",
                    "Titrant strong base, NaOH (mol/L): must not be negative"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvane
