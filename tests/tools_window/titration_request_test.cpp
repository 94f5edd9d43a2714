// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the titration window's request from its component rows and fields, without a
// window, and what a row means as a solution (the counter-ions of each substance).

#include "form/titration_request.h"
#include "model/failure.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace corvane {
namespace {

class MemoryTitrationForm : public TitrationForm {
public:
    MemoryTitrationForm() {
        for (TitrationInput input : titrationInputs) {
            texts[input] = std::string(defaultText(input));
        }
    }
    std::string text(TitrationInput input) const override { return texts.at(input); }
    std::size_t componentCount() const override { return rows.size(); }
    ComponentRow component(std::size_t row) const override { return rows.at(row); }
    Titrant titrant() const override { return titrantChoice; }
    ActivityModel activity() const override { return activityChoice; }

    std::map<TitrationInput, std::string> texts;
    std::vector<ComponentRow> rows;
    Titrant titrantChoice = Titrant::StrongBase;
    ActivityModel activityChoice = ActivityModel::Ideal;
};

ComponentRow row(const char* pkas, const char* concentration = "0.1", const char* charge = "0",
                 const char* equivalents = "0") {
    ComponentRow component;
    component.pkas = pkas;
    component.concentration = concentration;
    component.charge = charge;
    component.baseEquivalents = equivalents;
    return component;
}

class TitrationRequestTest : public ::testing::Test {
protected:
    MemoryTitrationForm form;
};

TEST_F(TitrationRequestTest, DefaultsTitrateOneAcidWithSodiumHydroxide) {
    form.rows = {row("4.76")};
    const TitrationRequest request = readTitrationRequest(form);

    const Solution& sample = request.setup.sample;
    ASSERT_EQ(sample.acids.size(), 1u);
    EXPECT_EQ(sample.acids[0].pks, (std::vector<double>{4.76}));
    EXPECT_EQ(sample.acids[0].charge, 0);
    EXPECT_EQ(sample.acids[0].concentration, 0.1);
    EXPECT_EQ(sample.strongBase, 0.0);
    EXPECT_EQ(sample.strongAcid, 0.0);
    EXPECT_EQ(sample.pKw, 14.0);
    EXPECT_EQ(sample.activity, ActivityModel::Ideal);
    EXPECT_EQ(request.setup.sampleVolume, 25.0);
    EXPECT_EQ(request.setup.titrant, Titrant::StrongBase);
    EXPECT_EQ(request.setup.titrantConcentration, 0.1);
    // One proton of 0.1 mol/L in 25 mL takes 0.1 x 25 / 0.1 = 25 mL of base; 1.5 x 25 = 37.5.
    EXPECT_TRUE(request.finalVolumeDefaulted);
    EXPECT_EQ(request.finalVolume, 37.5);
    EXPECT_EQ(request.points, 501u);
    EXPECT_EQ(componentName(request.sample, 0), "acid 1");
}

TEST_F(TitrationRequestTest, SeveralComponentsKeepTheirOrderAndNames) {
    ComponentRow acetic = row("4.76", "0.05");
    acetic.name = "acetic";
    form.rows = {row("2.15, 7.20,12.35", "0.02"), acetic, acetic};
    form.texts[TitrationInput::StrongAcid] = "0.05";
    const TitrationRequest request = readTitrationRequest(form);
    const Solution& sample = request.setup.sample;
    ASSERT_EQ(sample.acids.size(), 3u);
    EXPECT_EQ(sample.acids[0].pks, (std::vector<double>{2.15, 7.20, 12.35}));
    EXPECT_EQ(sample.acids[1].pks, (std::vector<double>{4.76}));
    EXPECT_EQ(sample.acids[1].concentration, 0.05);
    EXPECT_EQ(sample.strongAcid, 0.05);
    EXPECT_EQ(componentName(request.sample, 0), "acid 1");
    EXPECT_EQ(componentName(request.sample, 1), "acetic 2");
    EXPECT_EQ(componentName(request.sample, 2), "acetic 3");
    // Protons for the base: 0.05 (HCl) + 3 x 0.02 + 2 x 0.05 = 0.21 mol/L; 0.21 x 25 / 0.1 =
    // 52.5 mL, and 1.5 x 52.5 = 78.75.
    EXPECT_DOUBLE_EQ(request.finalVolume, 78.75);
}

TEST_F(TitrationRequestTest, ASampleOfStrongAcidAloneIsATitrationToo) {
    form.texts[TitrationInput::StrongAcid] = "0.1";
    const TitrationRequest request = readTitrationRequest(form);
    EXPECT_TRUE(request.setup.sample.acids.empty());
    EXPECT_EQ(request.finalVolume, 37.5); // 0.1 x 25 / 0.1 = 25 mL, x 1.5
}

struct DefaultVolumeCase {
    const char* name;
    std::vector<ComponentRow> rows;
    const char* strongAcid;
    const char* strongBase;
    Titrant titrant;
    double finalVolume; // 1.5 x the last equivalence volume, mL (25 mL sample, 0.1 M titrant)
};

class DefaultFinalVolume : public TitrationRequestTest,
                           public ::testing::WithParamInterface<DefaultVolumeCase> {};

TEST_P(DefaultFinalVolume, IsOneAndAHalfTimesTheLastEquivalenceVolume) {
    const DefaultVolumeCase& c = GetParam();
    form.rows = c.rows;
    form.texts[TitrationInput::StrongAcid] = c.strongAcid;
    form.texts[TitrationInput::StrongBase] = c.strongBase;
    form.titrantChoice = c.titrant;
    const TitrationRequest request = readTitrationRequest(form);
    EXPECT_DOUBLE_EQ(request.finalVolume, c.finalVolume);
    EXPECT_TRUE(request.finalVolumeDefaulted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFinalVolume,
    ::testing::Values(
        // H3PO4 0.05 M: three protons, 3 x 0.05 x 25 / 0.1 = 37.5 mL.
        DefaultVolumeCase{
            "Phosphoric", {row("2.15,7.20,12.35", "0.05")}, "0", "0", Titrant::StrongBase, 56.25},
        // HCl + acetic acid, 0.05 M each: 0.1 x 25 / 0.1 = 25 mL.
        DefaultVolumeCase{
            "HydrochloricAndAcetic", {row("4.76", "0.05")}, "0.05", "0", Titrant::StrongBase, 37.5},
        // Na2CO3 0.05 M with HCl: both protons from the titrant, 2 x 0.05 x 25 / 0.1 = 25 mL.
        DefaultVolumeCase{"SodiumCarbonateWithAcid",
                          {row("6.35,10.33", "0.05", "0", "2")},
                          "0",
                          "0",
                          Titrant::StrongAcid,
                          37.5},
        // Carbonate + hydrogencarbonate, 0.02 M each, with HCl: 2 x 0.02 + 0.02 = 0.06 mol/L,
        // 0.06 x 25 / 0.1 = 15 mL.
        DefaultVolumeCase{
            "CarbonateAndHydrogencarbonate",
            {row("6.35,10.33", "0.02", "0", "2"), row("6.35,10.33", "0.02", "0", "1")},
            "0",
            "0",
            Titrant::StrongAcid,
            22.5},
        // Ammonia (ammonium with one equivalent) 0.1 M with HCl: 25 mL.
        DefaultVolumeCase{
            "AmmoniaWithAcid", {row("9.25", "0.1", "1", "1")}, "0", "0", Titrant::StrongAcid, 37.5},
        // Acetic acid 0.1 M with 0.02 M NaOH already in it: (0.1 - 0.02) x 25 / 0.1 = 20 mL.
        DefaultVolumeCase{
            "PartlyNeutralised", {row("4.76")}, "0", "0.02", Titrant::StrongBase, 30.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubstanceCase {
    const char* name;
    ComponentRow row;
    double acidUnits;
    double acidConcentration; // of the acid in the solution, mol/L
    double strongBase;        // Na+ of the substance, mol/L
    double strongAcid;        // Cl- of the substance, mol/L
};

class Substances : public ::testing::TestWithParam<SubstanceCase> {};

// A row is a substance: its acid's fully protonated form with the equivalents of base it has
// given, and the Na+ or Cl- that make it neutral. Worked out by hand from the formula.
TEST_P(Substances, BringTheCounterIonsThatMakeThemNeutral) {
    const SubstanceCase& c = GetParam();
    MemoryTitrationForm form;
    ComponentRow component = c.row;
    component.acidUnits = c.acidUnits;
    form.rows = {component};
    form.texts[TitrationInput::FinalVolume] = "10"; // a salt may have no equivalence point ahead
    const Solution solution = readTitrationRequest(form).setup.sample;
    ASSERT_EQ(solution.acids.size(), 1u);
    EXPECT_DOUBLE_EQ(solution.acids[0].concentration, c.acidConcentration);
    const StrongIons ions = strongIons(solution);
    EXPECT_DOUBLE_EQ(ions.cations, c.strongBase);
    EXPECT_DOUBLE_EQ(ions.anions, c.strongAcid);
    // The counter-ions stay with their acid, none of them added as strong base or acid.
    EXPECT_EQ(solution.strongBase, 0.0);
    EXPECT_EQ(solution.strongAcid, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Substances,
    ::testing::Values(
        // Na2CO3: carbonic acid with two equivalents, 2 x 0.1 of Na+.
        SubstanceCase{"SodiumCarbonate", row("6.35,10.33", "0.1", "0", "2"), 1, 0.1, 0.2, 0},
        // NH4Cl: ammonium itself, 0.1 of Cl-; NH3: ammonium with one equivalent, no ion.
        SubstanceCase{"AmmoniumChloride", row("9.25", "0.1", "1", "0"), 1, 0.1, 0, 0.1},
        SubstanceCase{"Ammonia", row("9.25", "0.1", "1", "1"), 1, 0.1, 0, 0},
        // Glycine hydrochloride, the zwitterion and sodium glycinate.
        SubstanceCase{"GlycineHydrochloride", row("2.34,9.60", "0.1", "1", "0"), 1, 0.1, 0, 0.1},
        SubstanceCase{"GlycineZwitterion", row("2.34,9.60", "0.1", "1", "1"), 1, 0.1, 0, 0},
        SubstanceCase{"SodiumGlycinate", row("2.34,9.60", "0.1", "1", "2"), 1, 0.1, 0.1, 0},
        // HSO4- as the fully protonated form comes as NaHSO4.
        SubstanceCase{"SodiumHydrogenSulfate", row("1.99", "0.1", "-1", "0"), 1, 0.1, 0.1, 0},
        // Na2H2EDTA: H6Y2+ with four protons gone, H2Y2- and 2 Na+.
        SubstanceCase{"DisodiumEdta", row("0,1.5,2,2.69,6.13,10.37", "0.05", "2", "4"), 1, 0.05,
                      0.1, 0},
        // Borax Na2B4O7 (0.01 M) in water: 4 B(OH)3 per unit, 2 of them as borate: 0.04 M
        // boric acid and 0.02 M Na+.
        SubstanceCase{"Borax", row("9.24", "0.01", "0", "2"), 4, 0.04, 0.02, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitrationRequestTest, ChoicesReachTheSetup) {
    form.rows = {row("2.34,9.60", "0.1", "+1", "2")};
    form.texts[TitrationInput::PKw] = "13.8";
    form.texts[TitrationInput::Points] = "2";
    form.activityChoice = ActivityModel::Davies;
    form.titrantChoice = Titrant::StrongAcid;
    const TitrationRequest request = readTitrationRequest(form);
    EXPECT_EQ(request.setup.sample.acids[0].charge, 1);
    EXPECT_EQ(request.setup.sample.pKw, 13.8);
    EXPECT_EQ(request.setup.sample.activity, ActivityModel::Davies);
    EXPECT_EQ(request.setup.titrant, Titrant::StrongAcid);
    EXPECT_EQ(request.points, 2u);
}

struct BadInput {
    const char* name;
    TitrationInput input;
    const char* text;
    const char* reason; // part of the message after the input's label
    bool conversionCause = false;
};

class BadInputs : public TitrationRequestTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, AreRefusedNamingTheInput) {
    const BadInput& c = GetParam();
    form.rows = {row("6.35, 10.33")};
    form.texts[c.input] = c.text;
    try {
        readTitrationRequest(form);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.input(), c.input);
        EXPECT_FALSE(failure.cell().has_value());
        EXPECT_EQ(failure.kind(), FailureKind::Value);
        const std::string label(inputLabel(c.input));
        EXPECT_EQ(failure.message().substr(0, label.size() + 2), label + ": ");
        EXPECT_NE(failure.message().find(c.reason), std::string::npos) << failure.message();
        const std::string report = describeFailure(failure);
        EXPECT_EQ(report.find("caused by conversion error") != std::string::npos, c.conversionCause)
            << report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    ::testing::Values(
        BadInput{"StrongAcidText", TitrationInput::StrongAcid, "abc", "\"abc\" is not a number",
                 true},
        BadInput{"StrongAcidNegative", TitrationInput::StrongAcid, "-0.1", "must not be negative"},
        BadInput{"StrongBaseInfinite", TitrationInput::StrongBase, "inf", "not a finite"},
        BadInput{"SampleVolumeZero", TitrationInput::SampleVolume, "0", "greater than zero"},
        BadInput{"SampleVolumeEmpty", TitrationInput::SampleVolume, "", "is not a number", true},
        BadInput{"TitrantNegative", TitrationInput::TitrantConcentration, "-1",
                 "greater than zero"},
        BadInput{"FinalVolumeZero", TitrationInput::FinalVolume, "0", "greater than zero"},
        BadInput{"FinalVolumeText", TitrationInput::FinalVolume, "ml", "is not a number", true},
        BadInput{"PointsOne", TitrationInput::Points, "1", "whole number from 2 to 100000"},
        BadInput{"PointsFraction", TitrationInput::Points, "10.5", "whole number"},
        BadInput{"PointsTooMany", TitrationInput::Points, "1e9", "whole number"},
        BadInput{"PkwText", TitrationInput::PKw, "fourteen", "is not a number", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole count is written as one: "not 1000000", never "not 1000000.0".
TEST_F(TitrationRequestTest, AWholeCountOutOfRangeIsNamedAsAWholeNumber) {
    form.rows = {row("4.76")};
    form.texts[TitrationInput::Points] = "1e6";
    try {
        readTitrationRequest(form);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.message(),
                  "Number of points: must be a whole number from 2 to 100000, not 1000000");
    }
}

struct BadCell {
    const char* name;
    ComponentInput input;
    const char* text;
    const char* reason;
    bool conversionCause = false;
};

class BadCells : public TitrationRequestTest, public ::testing::WithParamInterface<BadCell> {};

// The second row is at fault; the message names it and the column.
TEST_P(BadCells, AreRefusedNamingTheRowAndColumn) {
    const BadCell& c = GetParam();
    ComponentRow bad = row("6.35, 10.33");
    bad.text(c.input) = c.text;
    form.rows = {row("4.76"), bad};
    try {
        readTitrationRequest(form);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.cell(), (ComponentCell{1, c.input}));
        EXPECT_FALSE(failure.input().has_value());
        const std::string label = "Component 2, " + std::string(inputLabel(c.input)) + ": ";
        EXPECT_EQ(failure.message().substr(0, label.size()), label) << failure.message();
        EXPECT_NE(failure.message().find(c.reason), std::string::npos) << failure.message();
        const std::string report = describeFailure(failure);
        EXPECT_EQ(report.find("caused by conversion error") != std::string::npos, c.conversionCause)
            << report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCells,
    ::testing::Values(
        BadCell{"NoPkas", ComponentInput::Pkas, " ", "has no pKa values"},
        BadCell{"PkaText", ComponentInput::Pkas, "6.35, x", "not a list of numbers", true},
        BadCell{"PkaDecimalComma", ComponentInput::Pkas, "4,76;5", "not a list of numbers", true},
        BadCell{"PkaEmptyPart", ComponentInput::Pkas, "6.35,,10.33", "not a list of numbers", true},
        BadCell{"PkaInfinite", ComponentInput::Pkas, "inf", "not finite"},
        BadCell{"SevenPkas", ComponentInput::Pkas, "1,2,3,4,5,6,7", "takes 1 to 6 values"},
        BadCell{"ConcentrationZero", ComponentInput::Concentration, "0", "greater than zero"},
        BadCell{"ConcentrationText", ComponentInput::Concentration, "0.1 M", "is not a number",
                true},
        BadCell{"ConcentrationNan", ComponentInput::Concentration, "nan", "not a finite"},
        BadCell{"ChargeFraction", ComponentInput::Charge, "0.5", "whole number from -6 to 6"},
        BadCell{"ChargeTooHigh", ComponentInput::Charge, "7", "whole number from -6 to 6"},
        BadCell{"EquivalentsNegative", ComponentInput::BaseEquivalents, "-1", "from 0 to 2"},
        BadCell{"EquivalentsBeyondTheProtons", ComponentInput::BaseEquivalents, "2.5",
                "from 0 to 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitrationRequestTest, TooManyComponentsAreRefused) {
    form.rows.assign(maxComponents + 1, row("4.76"));
    EXPECT_THROW(readTitrationRequest(form), InputFailure);
    form.rows.resize(maxComponents);
    EXPECT_NO_THROW(readTitrationRequest(form));
}

struct NoEquivalence {
    const char* name;
    std::vector<ComponentRow> rows;
    Titrant titrant;
};

class BlankFinalVolume : public TitrationRequestTest,
                         public ::testing::WithParamInterface<NoEquivalence> {};

// A fully neutralised acid takes no more base, the acid itself no strong acid, and water
// alone takes neither: there is no equivalence volume to take 1.5 times of.
TEST_P(BlankFinalVolume, NeedsAnEquivalencePointAhead) {
    form.rows = GetParam().rows;
    form.titrantChoice = GetParam().titrant;
    try {
        readTitrationRequest(form);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.input(), TitrationInput::FinalVolume);
        EXPECT_NE(failure.message().find("enter a final volume"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BlankFinalVolume,
                         ::testing::Values(NoEquivalence{"BaseAfterTheLastProton",
                                                         {row("6.35,10.33", "0.1", "0", "2")},
                                                         Titrant::StrongBase},
                                           NoEquivalence{"AcidOnTheAcidItself",
                                                         {row("6.35,10.33")},
                                                         Titrant::StrongAcid},
                                           NoEquivalence{"Water", {}, Titrant::StrongBase}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PkaList, ReadsCommaSeparatedValuesAndWritesThemBack) {
    EXPECT_EQ(parsePkaList(" 2.15, 7.2 ,12.35"), (std::vector<double>{2.15, 7.2, 12.35}));
    EXPECT_EQ(pkaListText({2.15, 7.2, 12.35}), "2.15, 7.2, 12.35");
    EXPECT_EQ(parsePkaList(pkaListText({0.1 + 0.2})), (std::vector<double>{0.1 + 0.2}));
}

// An empty list is a value missing, a bad part a text that is not a number.
TEST(PkaList, RefusesAnEmptyListAndAPartThatIsNoNumber) {
    const struct {
        const char* text;
        FailureKind kind;
    } cases[] = {{"", FailureKind::Value},
                 {"  ", FailureKind::Value},
                 {"4.76,", FailureKind::Conversion},
                 {"2.15,,7.2", FailureKind::Conversion},
                 {"4,76;1", FailureKind::Conversion}};
    for (const auto& c : cases) {
        try {
            parsePkaList(c.text);
            ADD_FAILURE() << "\"" << c.text << "\" was read";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), c.kind) << "\"" << c.text << "\"";
        }
    }
}

} // namespace
} // namespace corvane
