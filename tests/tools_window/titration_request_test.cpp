// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the titration window's request from its inputs and the main form, without a window.

#include "failure.h"
#include "memory_form.h"
#include "titration_request.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace corvane {
namespace {

using testing::MemoryForm;

class MemoryTitrationForm : public TitrationForm {
public:
    MemoryTitrationForm() {
        for (TitrationInput input : titrationInputs) {
            texts[input] = std::string(defaultText(input));
        }
    }
    std::string text(TitrationInput input) const override { return texts.at(input); }
    Titrant titrant() const override { return titrantChoice; }
    ActivityModel activity() const override { return activityChoice; }

    std::map<TitrationInput, std::string> texts;
    Titrant titrantChoice = Titrant::StrongBase;
    ActivityModel activityChoice = ActivityModel::Ideal;
};

class TitrationRequestTest : public ::testing::Test {
protected:
    void pKas(std::string count, const std::vector<const char*>& texts) {
        main.captions[Control::numpKs] = std::move(count);
        std::size_t k = 0;
        for (const char* text : texts) {
            main.texts[Entrada(k++)] = text;
        }
    }

    MemoryForm main;
    MemoryTitrationForm form;
};

TEST_F(TitrationRequestTest, DefaultsTitrateTheMainFormsAcidWithSodiumHydroxide) {
    pKas("1 pKa", {"4.76"});
    const TitrationRequest request = readTitrationRequest(form, main);

    EXPECT_EQ(request.pks, (std::vector<double>{4.76}));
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
}

struct DefaultVolumeCase {
    const char* name;
    const char* count;
    std::vector<const char*> pks;
    const char* concentration;
    const char* equivalents;
    const char* sampleVolume;
    Titrant titrant;
    const char* titrantConcentration;
    double strongBase;  // equivalents x C, mol/L
    double finalVolume; // 1.5 x the last equivalence volume, mL
};

class DefaultFinalVolume : public TitrationRequestTest,
                           public ::testing::WithParamInterface<DefaultVolumeCase> {};

TEST_P(DefaultFinalVolume, IsOneAndAHalfTimesTheLastEquivalenceVolume) {
    const DefaultVolumeCase& c = GetParam();
    pKas(c.count, c.pks);
    form.texts[TitrationInput::Concentration] = c.concentration;
    form.texts[TitrationInput::BaseEquivalents] = c.equivalents;
    form.texts[TitrationInput::SampleVolume] = c.sampleVolume;
    form.texts[TitrationInput::TitrantConcentration] = c.titrantConcentration;
    form.titrantChoice = c.titrant;

    const TitrationRequest request = readTitrationRequest(form, main);
    EXPECT_DOUBLE_EQ(request.setup.sample.strongBase, c.strongBase);
    EXPECT_DOUBLE_EQ(request.finalVolume, c.finalVolume);
    EXPECT_TRUE(request.finalVolumeDefaulted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFinalVolume,
    ::testing::Values(
        // H3PO4 0.05 M, 25 mL, 0.1 M NaOH: three protons, 3 x 0.05 x 25 / 0.1 = 37.5 mL.
        DefaultVolumeCase{"PhosphoricWithBase",
                          "3 pKas",
                          {"2.15", "7.20", "12.35"},
                          "0.05",
                          "0",
                          "25",
                          Titrant::StrongBase,
                          "0.1",
                          0.0,
                          56.25},
        // Na2CO3 (carbonic acid with 2 equivalents) 0.05 M, 25 mL, 0.1 M HCl: both protons
        // come from the titrant, 2 x 0.05 x 25 / 0.1 = 25 mL.
        DefaultVolumeCase{"SodiumCarbonateWithAcid",
                          "2 pKas",
                          {"6.35", "10.33"},
                          "0.05",
                          "2",
                          "25",
                          Titrant::StrongAcid,
                          "0.1",
                          0.1,
                          37.5},
        // NaHCO3 with base: one proton left, (2 - 1) x 0.1 x 20 / 0.2 = 10 mL.
        DefaultVolumeCase{"BicarbonateWithBase",
                          "2 pKas",
                          {"6.35", "10.33"},
                          "0.1",
                          "1",
                          "20",
                          Titrant::StrongBase,
                          "0.2",
                          0.1,
                          15.0},
        // Half an equivalent with acid: 0.5 x 0.2 x 10 / 0.05 = 20 mL.
        DefaultVolumeCase{"HalfNeutralisedWithAcid",
                          "1 pKa",
                          {"4.76"},
                          "0.2",
                          "0.5",
                          "10",
                          Titrant::StrongAcid,
                          "0.05",
                          0.1,
                          30.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SampleFormCase {
    const char* name;
    const char* count;
    std::vector<const char*> pks;
    const char* charge;
    const char* equivalents;
    double strongBase; // mol/L, for C = 0.1
    double strongAcid;
};

class SampleForms : public TitrationRequestTest,
                    public ::testing::WithParamInterface<SampleFormCase> {};

// The sample is the fully protonated form with the ions that balance its charge, plus the
// equivalents of base. The charge balance counts an acid of charge z alone as z equivalents
// of base (the neutral compound), so the ions make up the difference: base - acid =
// (equivalents - z) C.
TEST_P(SampleForms, AddTheCounterIonsOfTheFullyProtonatedForm) {
    const SampleFormCase& c = GetParam();
    pKas(c.count, c.pks);
    form.texts[TitrationInput::Charge] = c.charge;
    form.texts[TitrationInput::BaseEquivalents] = c.equivalents;
    form.texts[TitrationInput::FinalVolume] = "10"; // a salt may have no equivalence point ahead
    const Solution sample = readTitrationRequest(form, main).setup.sample;
    EXPECT_DOUBLE_EQ(sample.strongBase, c.strongBase);
    EXPECT_DOUBLE_EQ(sample.strongAcid, c.strongAcid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleForms,
    ::testing::Values(
        // Na2CO3: carbonic acid with two equivalents, 2 x 0.1 of Na+.
        SampleFormCase{"SodiumCarbonate", "2 pKas", {"6.35", "10.33"}, "0", "2", 0.2, 0.0},
        // NH4Cl: ammonium itself, 0.1 of Cl-.
        SampleFormCase{"AmmoniumChloride", "1 pKa", {"9.25"}, "1", "0", 0.0, 0.1},
        // Glycine hydrochloride, the zwitterion (one proton gone: no ions) and the sodium salt.
        SampleFormCase{"GlycineHydrochloride", "2 pKas", {"2.34", "9.60"}, "1", "0", 0.0, 0.1},
        SampleFormCase{"GlycineZwitterion", "2 pKas", {"2.34", "9.60"}, "1", "1", 0.0, 0.0},
        SampleFormCase{"SodiumGlycinate", "2 pKas", {"2.34", "9.60"}, "1", "2", 0.1, 0.0},
        // An anion as the fully protonated form (HSO4-) comes as its sodium salt.
        SampleFormCase{"SodiumHydrogenSulfate", "1 pKa", {"1.99"}, "-1", "0", 0.1, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitrationRequestTest, AFinalVolumeTypedInIsTaken) {
    pKas("1 pKa", {"4.76"});
    form.texts[TitrationInput::FinalVolume] = " 12.5 ";
    const TitrationRequest request = readTitrationRequest(form, main);
    EXPECT_EQ(request.finalVolume, 12.5);
    EXPECT_FALSE(request.finalVolumeDefaulted);
}

TEST_F(TitrationRequestTest, ChoicesAndChargeReachTheSetup) {
    pKas("2 pKas", {"2.34", "9.60"});
    form.texts[TitrationInput::Charge] = "+1";
    form.texts[TitrationInput::PKw] = "13.8";
    form.texts[TitrationInput::Points] = "2";
    form.activityChoice = ActivityModel::Davies;
    form.titrantChoice = Titrant::StrongAcid;
    form.texts[TitrationInput::BaseEquivalents] = "2";
    const TitrationRequest request = readTitrationRequest(form, main);
    EXPECT_EQ(request.setup.sample.acids[0].charge, 1);
    // H2Gly+ with two equivalents of base is sodium glycinate: (2 - 1) x 0.1 of Na+.
    EXPECT_DOUBLE_EQ(request.setup.sample.strongBase, 0.1);
    EXPECT_EQ(request.setup.sample.strongAcid, 0.0);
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
    pKas("2 pKas", {"6.35", "10.33"});
    form.texts[c.input] = c.text;
    try {
        readTitrationRequest(form, main);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.input(), c.input);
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
        BadInput{"ConcentrationText", TitrationInput::Concentration, "abc",
                 "\"abc\" is not a number", true},
        BadInput{"ConcentrationDecimalComma", TitrationInput::Concentration, "0,1",
                 "\"0,1\" is not a number", true},
        BadInput{"ConcentrationZero", TitrationInput::Concentration, "0", "greater than zero"},
        BadInput{"ConcentrationNegative", TitrationInput::Concentration, "-0.1",
                 "greater than zero, not -0.1"},
        BadInput{"ConcentrationInfinite", TitrationInput::Concentration, "inf", "not a finite"},
        BadInput{"ConcentrationNan", TitrationInput::Concentration, "nan", "not a finite"},
        BadInput{"SampleVolumeZero", TitrationInput::SampleVolume, "0", "greater than zero"},
        BadInput{"SampleVolumeEmpty", TitrationInput::SampleVolume, "", "is not a number", true},
        BadInput{"TitrantNegative", TitrationInput::TitrantConcentration, "-1",
                 "greater than zero"},
        BadInput{"FinalVolumeZero", TitrationInput::FinalVolume, "0", "greater than zero"},
        BadInput{"FinalVolumeText", TitrationInput::FinalVolume, "ml", "is not a number", true},
        BadInput{"ChargeFraction", TitrationInput::Charge, "0.5", "whole number from -6 to 6"},
        BadInput{"ChargeTooHigh", TitrationInput::Charge, "7", "whole number from -6 to 6"},
        BadInput{"EquivalentsNegative", TitrationInput::BaseEquivalents, "-1", "from 0 to 2"},
        BadInput{"EquivalentsBeyondTheProtons", TitrationInput::BaseEquivalents, "2.5",
                 "from 0 to 2"},
        BadInput{"PointsOne", TitrationInput::Points, "1", "whole number from 2 to 100000"},
        BadInput{"PointsFraction", TitrationInput::Points, "10.5", "whole number"},
        BadInput{"PointsTooMany", TitrationInput::Points, "1e9", "whole number"},
        BadInput{"PkwText", TitrationInput::PKw, "fourteen", "is not a number", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoEquivalence {
    const char* name;
    const char* equivalents;
    Titrant titrant;
};

class BlankFinalVolume : public TitrationRequestTest,
                         public ::testing::WithParamInterface<NoEquivalence> {};

// A fully neutralised acid takes no more base, the acid itself no strong acid: there is no
// equivalence volume to take 1.5 times of.
TEST_P(BlankFinalVolume, NeedsAnEquivalencePointAhead) {
    pKas("2 pKas", {"6.35", "10.33"});
    form.texts[TitrationInput::BaseEquivalents] = GetParam().equivalents;
    form.titrantChoice = GetParam().titrant;
    try {
        readTitrationRequest(form, main);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.input(), TitrationInput::FinalVolume);
        EXPECT_NE(failure.message().find("enter a final volume"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankFinalVolume,
    ::testing::Values(NoEquivalence{"BaseAfterTheLastProton", "2", Titrant::StrongBase},
                      NoEquivalence{"AcidOnTheAcidItself", "0", Titrant::StrongAcid}),
    [](const auto& info) { return std::string(info.param.name); });

struct MainFormFault {
    const char* name;
    const char* count;
    const char* pKa1;
    const char* reason;
};

class MainFormFaults : public TitrationRequestTest,
                       public ::testing::WithParamInterface<MainFormFault> {};

TEST_P(MainFormFaults, AreNamedAsTheMainWindows) {
    const MainFormFault& c = GetParam();
    pKas(c.count, {c.pKa1});
    try {
        readTitrationRequest(form, main);
        ADD_FAILURE() << "the request was accepted";
    } catch (const InputFailure& failure) {
        EXPECT_FALSE(failure.input().has_value());
        EXPECT_NE(failure.message().find("main window"), std::string::npos);
        EXPECT_NE(failure.message().find(c.reason), std::string::npos) << failure.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormFaults,
    ::testing::Values(MainFormFault{"NoCountChosen", "", "4.76", "choose the number"},
                      MainFormFault{"PkaNotAFloat", "1 pKa", "abc", "Not a float"},
                      MainFormFault{"PkaEmpty", "1 pKa", "", "Not a float"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
