// SPDX-License-Identifier: GPL-3.0-or-later
// The complex-equilibria window's request: formula cells, the library's systems read back
// from the rows that show them, and every refused input named where it is.

#include "equilibria/system_library.h"
#include "form/equilibria_request.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace corvane {
namespace {

using equilibria::ModelFile;

// ---- Formula cells ----------------------------------------------------------------------

const std::vector<std::string> formulaComponents{"Cu2+", "Gly-", "H+", "PO4 3-"};

struct FormulaCase {
    const char* text;
    std::vector<int> coefficients; // empty: refused
    const char* problem;           // part of the refusal
};

class FormulaCell : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaCell, ReadsCoefficientsOrNamesTheFault) {
    const FormulaCase& c = GetParam();
    if (c.coefficients.empty()) {
        try {
            readFormula(c.text, formulaComponents);
            FAIL() << "\"" << c.text << "\" was read";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), FailureKind::Value);
            EXPECT_NE(failure.message().find(c.problem), std::string::npos) << failure.message();
        }
        return;
    }
    EXPECT_EQ(readFormula(c.text, formulaComponents), c.coefficients);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaCell,
    ::testing::Values(FormulaCase{"Cu2+ 1, Gly- 2", {1, 2, 0, 0}, ""},
                      FormulaCase{"Cu2+, H+ -2", {1, 0, -2, 0}, ""},
                      // A name with a space of its own; a bare name counts once.
                      FormulaCase{"PO4 3-, H+ 2", {0, 0, 2, 1}, ""},
                      FormulaCase{"  Gly-   +3 ", {0, 3, 0, 0}, ""},
                      FormulaCase{"PO4 3- 2", {0, 0, 0, 2}, ""}, FormulaCase{"", {}, "empty"},
                      FormulaCase{"   ", {}, "empty"},
                      FormulaCase{"Zn2+ 1", {}, "no component \"Zn2+\""},
                      FormulaCase{"Cu2+ 1, Cu2+ 2", {}, "\"Cu2+\" is named twice"},
                      FormulaCase{"Cu2+ 0", {}, "is 0"}, FormulaCase{"Cu2+,, H+", {}, "empty term"},
                      FormulaCase{"Cu2+,", {}, "empty term"},
                      FormulaCase{"Cu2+ 99999999999", {}, "too large"}));

TEST(FormulaText, LeavesOutAbsentComponentsAndWritesOnesBare) {
    equilibria::System system;
    system.components = {{"Cu2+", 2}, {"Gly-", -1}, {"H+", 1}};
    EXPECT_EQ(formulaText(system, {1, 2, 0}), "Cu2+, Gly- 2");
    EXPECT_EQ(formulaText(system, {2, 0, -2}), "Cu2+ 2, H+ -2");
}

// ---- A plain form ------------------------------------------------------------------------

class PlainForm final : public EquilibriaForm {
public:
    std::string text(EquilibriaInput input) const override {
        const auto found = texts.find(input);
        return found == texts.end() ? std::string() : found->second;
    }
    std::string systemName() const override { return name; }
    std::vector<ComponentText> components() const override { return componentRows; }
    std::vector<FormedText> species() const override { return speciesRows; }
    std::vector<FormedText> solids() const override { return solidRows; }
    std::string variable() const override { return scanVariable; }
    equilibria::ActivityModel activity() const override { return activityModel; }

    std::map<EquilibriaInput, std::string> texts;
    std::string name;
    std::vector<ComponentText> componentRows;
    std::vector<FormedText> speciesRows;
    std::vector<FormedText> solidRows;
    std::string scanVariable = "pH";
    equilibria::ActivityModel activityModel = equilibria::ActivityModel::Ideal;
};

// The form as the window shows `model` (what the window's showModel puts in its widgets).
PlainForm formShowing(const ModelFile& model) {
    PlainForm form;
    const equilibria::System& system = model.system;
    form.name = system.name;
    form.texts[EquilibriaInput::Title] = system.title;
    form.texts[EquilibriaInput::IonicStrength] = std::to_string(system.ionicStrength);
    form.texts[EquilibriaInput::Temperature] = std::to_string(system.temperature);
    form.texts[EquilibriaInput::Source] = system.source;
    form.componentRows = componentRows(model);
    form.speciesRows = speciesRows(system);
    form.solidRows = solidRows(system);
    const equilibria::GridScan scan = model.grid.value_or(equilibria::GridScan{});
    form.scanVariable = equilibria::variableName(system, scan.component);
    form.texts[EquilibriaInput::From] = std::to_string(scan.from);
    form.texts[EquilibriaInput::To] = std::to_string(scan.to);
    form.texts[EquilibriaInput::Step] = std::to_string(scan.step);
    if (model.titration) {
        form.texts[EquilibriaInput::VesselVolume] = std::to_string(model.titration->vesselVolume);
        form.texts[EquilibriaInput::TitrantTo] = std::to_string(model.titration->to);
        form.texts[EquilibriaInput::TitrantStep] = std::to_string(model.titration->step);
    }
    form.activityModel = model.conditions.activity;
    return form;
}

// ---- The library's systems read back from their rows ---------------------------------------

TEST(EquilibriaRequest, EveryLibrarySystemReadsBackFromTheRowsThatShowIt) {
    ASSERT_FALSE(equilibria::libraryEntries().empty());
    for (const equilibria::LibraryEntry& entry : equilibria::libraryEntries()) {
        SCOPED_TRACE(std::string(entry.name));
        const ModelFile model = equilibria::libraryModel(entry.name);
        const ModelFile read = readEquilibriaRequest(formShowing(model)).model;
        const equilibria::System& a = model.system;
        const equilibria::System& b = read.system;
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.title, a.title);
        EXPECT_EQ(b.source, a.source);
        ASSERT_EQ(b.components.size(), a.components.size());
        for (std::size_t k = 0; k < a.components.size(); ++k) {
            EXPECT_EQ(b.components[k].name, a.components[k].name);
            EXPECT_EQ(b.components[k].charge, a.components[k].charge);
        }
        ASSERT_EQ(b.species.size(), a.species.size());
        for (std::size_t k = 0; k < a.species.size(); ++k) {
            EXPECT_EQ(b.species[k].name, a.species[k].name);
            EXPECT_EQ(b.species[k].coefficients, a.species[k].coefficients);
            EXPECT_EQ(b.species[k].logBeta, a.species[k].logBeta);
            EXPECT_EQ(b.species[k].source, a.species[k].source);
        }
        ASSERT_EQ(b.solids.size(), a.solids.size());
        for (std::size_t k = 0; k < a.solids.size(); ++k) {
            EXPECT_EQ(b.solids[k].name, a.solids[k].name);
            EXPECT_EQ(b.solids[k].coefficients, a.solids[k].coefficients);
            EXPECT_EQ(b.solids[k].logKs, a.solids[k].logKs);
        }
        EXPECT_EQ(read.conditions.totals, model.conditions.totals);
        ASSERT_EQ(read.conditions.fixedLogFree.size(), model.conditions.fixedLogFree.size());
        for (std::size_t k = 0; k < model.conditions.fixedLogFree.size(); ++k) {
            ASSERT_EQ(read.conditions.fixedLogFree[k].has_value(),
                      model.conditions.fixedLogFree[k].has_value());
            if (model.conditions.fixedLogFree[k]) {
                EXPECT_DOUBLE_EQ(*read.conditions.fixedLogFree[k],
                                 *model.conditions.fixedLogFree[k]);
            }
        }
        ASSERT_EQ(read.titration.has_value(), model.titration.has_value());
        if (model.titration) {
            EXPECT_EQ(read.titration->titrantTotals, model.titration->titrantTotals);
            EXPECT_DOUBLE_EQ(read.titration->vesselVolume, model.titration->vesselVolume);
            // The EDTA systems titrate the metal alone while the point holds the ligand too.
            EXPECT_EQ(read.titration->vesselTotals, model.titration->vesselTotals);
        }
        ASSERT_TRUE(read.grid.has_value());
        if (model.grid) {
            EXPECT_EQ(read.grid->component, model.grid->component);
        }
    }
}

// ---- Refused inputs -------------------------------------------------------------------------

// A small valid system: copper with glycine's two complexes, Cu(OH)2 as its solid.
PlainForm copperForm() {
    PlainForm form;
    form.texts[EquilibriaInput::Title] = "Copper with glycine";
    form.texts[EquilibriaInput::From] = "2";
    form.texts[EquilibriaInput::To] = "12";
    form.texts[EquilibriaInput::Step] = "0.5";
    form.texts[EquilibriaInput::TitrantTo] = "5";
    form.texts[EquilibriaInput::TitrantStep] = "0.1";
    form.componentRows = {{"Cu2+", "2", "0.001", "", "", ""},
                          {"Gly-", "", "0.003", "", "", ""},
                          {"H+", "1", "0.003", "", "", ""}};
    form.speciesRows = {{"OH-", "H+ -1", "-13.78", ""},
                        {"HGly", "Gly-, H+", "9.57", ""},
                        {"CuGly+", "Cu2+, Gly-", "8.19", ""},
                        {"Cu(Gly)2", "Cu2+, Gly- 2", "15.10", ""}};
    form.solidRows = {{"Cu(OH)2(s)", "Cu2+, H+ -2", "8.67", ""}};
    return form;
}

TEST(EquilibriaRequest, ReadsAValidFormIntoItsModel) {
    const ModelFile model = readEquilibriaRequest(copperForm()).model;
    EXPECT_EQ(model.system.name, "copper-with-glycine"); // from the title
    EXPECT_EQ(model.system.components[1].charge, -1);    // from the name's sign
    EXPECT_EQ(model.system.species[3].coefficients, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(model.conditions.totals, (std::vector<double>{0.001, 0.003, 0.003}));
    EXPECT_FALSE(model.titration.has_value()); // no vessel volume
    ASSERT_TRUE(model.grid.has_value());
    EXPECT_EQ(model.grid->component, 2u);
}

TEST(EquilibriaRequest, TakesAProtonExcessBelowZeroAndAFixedPAsAFreeConcentration) {
    PlainForm form = copperForm();
    form.componentRows[2].total = "-0.002";
    form.componentRows[2].fixedP = "7.5";
    const ModelFile model = readEquilibriaRequest(form).model;
    EXPECT_EQ(model.conditions.totals[2], -0.002);
    ASSERT_TRUE(model.conditions.fixedLogFree[2].has_value());
    EXPECT_EQ(*model.conditions.fixedLogFree[2], -7.5);
}

struct RefusedCase {
    const char* what;
    std::function<void(PlainForm&)> change;
    std::optional<EquilibriaInput> input;
    std::optional<EquilibriaCell> cell;
    const char* message; // part of the note
};

class RefusedInput : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedInput, IsNamedWhereItIs) {
    const RefusedCase& c = GetParam();
    PlainForm form = copperForm();
    c.change(form);
    try {
        readEquilibriaRequest(form);
        FAIL() << "accepted";
    } catch (const EquilibriaInputFailure& failure) {
        EXPECT_EQ(failure.input(), c.input);
        EXPECT_EQ(failure.cell(), c.cell);
        EXPECT_NE(failure.message().find(c.message), std::string::npos) << failure.message();
    }
}

constexpr auto species = EquilibriaTable::Species;
constexpr auto components = EquilibriaTable::Components;
constexpr int logColumn = static_cast<int>(FormedColumn::LogConstant);
constexpr int formulaColumn = static_cast<int>(FormedColumn::Formula);

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    ::testing::Values(
        RefusedCase{"log beta not a number",
                    [](PlainForm& f) { f.speciesRows[2].logConstant = "abc"; }, std::nullopt,
                    EquilibriaCell{species, 2, logColumn},
                    "Species row 3, log β: \"abc\" is not a number"},
        RefusedCase{"log Ks empty", [](PlainForm& f) { f.solidRows[0].logConstant = " "; },
                    std::nullopt, EquilibriaCell{EquilibriaTable::Solids, 0, logColumn},
                    "Solids row 1, log Ks: empty"},
        RefusedCase{"unknown component",
                    [](PlainForm& f) { f.speciesRows[1].formula = "Zn2+, H+"; }, std::nullopt,
                    EquilibriaCell{species, 1, formulaColumn}, "no component \"Zn2+\""},
        RefusedCase{"species twice", [](PlainForm& f) { f.speciesRows[3].name = "CuGly+"; },
                    std::nullopt, EquilibriaCell{species, 3, 0}, "named twice"},
        RefusedCase{"component twice", [](PlainForm& f) { f.componentRows[1].name = "Cu2+"; },
                    std::nullopt, EquilibriaCell{components, 1, 0}, "named twice"},
        RefusedCase{"component unnamed", [](PlainForm& f) { f.componentRows[0].name = ""; },
                    std::nullopt, EquilibriaCell{components, 0, 0}, "Components row 1"},
        RefusedCase{"negative metal total",
                    [](PlainForm& f) { f.componentRows[0].total = "-1e-3"; }, std::nullopt,
                    EquilibriaCell{components, 0, static_cast<int>(ComponentColumn::Total)},
                    "must not be negative"},
        RefusedCase{"charge not whole", [](PlainForm& f) { f.componentRows[0].charge = "1.5"; },
                    std::nullopt,
                    EquilibriaCell{components, 0, static_cast<int>(ComponentColumn::Charge)},
                    "whole number"},
        RefusedCase{"fixed p not a number",
                    [](PlainForm& f) { f.componentRows[2].fixedP = "seven"; }, std::nullopt,
                    EquilibriaCell{components, 2, static_cast<int>(ComponentColumn::FixedP)},
                    "not a number"},
        RefusedCase{"from not a number", [](PlainForm& f) { f.texts[EquilibriaInput::From] = "x"; },
                    EquilibriaInput::From, std::nullopt, "From: \"x\" is not a number"},
        RefusedCase{"zero step", [](PlainForm& f) { f.texts[EquilibriaInput::Step] = "0"; },
                    EquilibriaInput::Step, std::nullopt, "must not be 0"},
        RefusedCase{"a million points",
                    [](PlainForm& f) { f.texts[EquilibriaInput::Step] = "1e-5"; },
                    EquilibriaInput::Step, std::nullopt, "more than"},
        RefusedCase{"negative vessel",
                    [](PlainForm& f) { f.texts[EquilibriaInput::VesselVolume] = "-5"; },
                    EquilibriaInput::VesselVolume, std::nullopt, "above 0"},
        RefusedCase{"titrant step zero",
                    [](PlainForm& f) {
                        f.texts[EquilibriaInput::VesselVolume] = "25";
                        f.componentRows[1].titrant = "0.01";
                        f.texts[EquilibriaInput::TitrantStep] = "0";
                    },
                    EquilibriaInput::TitrantStep, std::nullopt, "above 0"},
        RefusedCase{"empty titrant",
                    [](PlainForm& f) { f.texts[EquilibriaInput::VesselVolume] = "25"; },
                    std::nullopt, std::nullopt, "the titrant holds nothing"},
        RefusedCase{"no components", [](PlainForm& f) { f.componentRows.clear(); }, std::nullopt,
                    std::nullopt, "no components"},
        RefusedCase{"scan of a missing component", [](PlainForm& f) { f.scanVariable = "pZn2+"; },
                    std::nullopt, std::nullopt, "Scan variable"},
        RefusedCase{"negative ionic strength",
                    [](PlainForm& f) { f.texts[EquilibriaInput::IonicStrength] = "-0.1"; },
                    EquilibriaInput::IonicStrength, std::nullopt, "must not be negative"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace
} // namespace corvane
