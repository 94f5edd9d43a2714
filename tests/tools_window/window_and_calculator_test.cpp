// SPDX-License-Identifier: GPL-3.0-or-later
// One meaning for one sample: the same sample typed into the titration window and given to
// corvane-calc gives the same pH and the same curve, number for number, and both say when
// Davies' equation corrects constants that are not thermodynamic.

#include "cli/calculator.h"
#include "model/number_text.h"
#include "ui/titration/results_panel.h"
#include "tools_fixture.h"

#include <QLabel>
#include <sstream>

namespace corvane {
namespace {

using testing::ToolsTest;

struct CalculatorRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};

CalculatorRun calculator(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runCalculator(args, out, err);
    return {code, out.str(), err.str()};
}

// The V, pH and dpH/dV texts of every curve row: the window's table begins with them, the
// calculator's CSV writes them after "curve".
std::vector<std::string> windowCurve(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::size_t end = 0;
        for (int comma = 0; comma < 3 && end != std::string::npos; ++comma) {
            end = line.find(',', end + (comma == 0 ? 0 : 1));
        }
        rows.push_back(line.substr(0, end));
    }
    return rows;
}

std::vector<std::string> calculatorCurve(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream lines(csv);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("curve,")) {
            rows.push_back(line.substr(6, line.rfind(',') - 6));
        }
    }
    return rows;
}

struct SameSample {
    const char* name;
    std::vector<const char*> libraryEntries; // added in the window at 0.05 M each
    std::vector<std::string> acids;          // the calculator's --acid values
    const char* strongAcid;
    const char* titrant; // "base" or "acid"
};

class WindowAndCalculator : public ToolsTest, public ::testing::WithParamInterface<SameSample> {};

TEST_P(WindowAndCalculator, GiveTheSamePhAndTheSameCurve) {
    const SameSample& c = GetParam();
    TitrationWindow& window = titration();
    for (const char* name : c.libraryEntries) {
        const std::optional<LibraryEntry> entry = findEntry(name);
        ASSERT_TRUE(entry.has_value()) << name;
        window.samplePanel().addFromLibrary(*entry);
        editCell(window, static_cast<int>(window.samplePanel().componentCount()) - 1,
                 ComponentInput::Concentration, QStringLiteral("0.05"));
    }
    type(window.field(TitrationInput::StrongAcid), QString::fromUtf8(c.strongAcid));
    if (std::string(c.titrant) == "acid") {
        choose(window.titrantChoice(), QStringLiteral("Strong acid (HCl)"));
    }
    type(window.field(TitrationInput::FinalVolume), QStringLiteral("40"));
    type(window.field(TitrationInput::Points), QStringLiteral("81"));
    ASSERT_TRUE(calculate(window)) << errors.text();

    std::vector<std::string> sample;
    for (const std::string& acid : c.acids) {
        sample.insert(sample.end(), {"--acid", acid});
    }
    sample.insert(sample.end(), {"--strong-acid", c.strongAcid});
    // The CSV report's second line begins with the pH in its shortest round-trip text.
    std::vector<std::string> ph{"ph", "--format", "csv"};
    ph.insert(ph.end(), sample.begin(), sample.end());
    const CalculatorRun phRun = calculator(ph);
    ASSERT_EQ(phRun.exitCode, 0) << phRun.err;
    const std::size_t second = phRun.out.find('\n') + 1;
    EXPECT_EQ(phRun.out.substr(second, phRun.out.find(',', second) - second),
              shortestText(window.results()->sample.pH))
        << phRun.out;

    std::vector<std::string> titrate{
        "titrate", "--volume", "25",       "--titrant", std::string(c.titrant) + "@0.1",
        "--to",    "40",       "--points", "81",        "--format",
        "csv"};
    titrate.insert(titrate.end(), sample.begin(), sample.end());
    const CalculatorRun titrateRun = calculator(titrate);
    ASSERT_EQ(titrateRun.exitCode, 0) << titrateRun.err;
    const std::vector<std::string> fromWindow = windowCurve(window.tableText());
    ASSERT_EQ(fromWindow.size(), 81u);
    EXPECT_EQ(fromWindow, calculatorCurve(titrateRun.out));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, WindowAndCalculator,
    ::testing::Values(
        // HCl + acetic acid, 0.05 M each, titrated with NaOH.
        SameSample{"HydrochloricAndAcetic", {"acetic"}, {"4.76@0.05"}, "0.05", "base"},
        // Ammonium chloride and ammonia: the library's charge, with and without its chloride.
        SameSample{"AmmoniumChloride", {"ammonium"}, {"9.25@0.05:+1"}, "0", "base"},
        SameSample{"Ammonia", {"ammonia"}, {"9.25@0.05:+1:1"}, "0", "acid"},
        // A carbonate-hydrogencarbonate sample with HCl, by name on both sides.
        SameSample{"CarbonateAndHydrogencarbonate",
                   {"sodium-carbonate", "sodium-hydrogen-carbonate"},
                   {"sodium-carbonate@0.05", "sodium-hydrogen-carbonate@0.05"},
                   "0",
                   "acid"},
        // Glycine zwitterion and Na2HPO4.
        SameSample{"GlycineAndDisodiumPhosphate",
                   {"glycine-zwitterion", "disodium-hydrogen-phosphate"},
                   {"2.34,9.6@0.05:+1:1", "2.15,7.2,12.35@0.05:0:2"},
                   "0",
                   "acid"}),
    [](const auto& info) { return std::string(info.param.name); });

// EDTA's constants hold at I = 0.1 mol/L; Davies' equation would correct them a second time.
// Both the window and the calculator say so; with ideal activities, or for thermodynamic
// constants, neither does.
class DaviesNotice : public ToolsTest {};

TEST_F(DaviesNotice, NamesConstantsThatAreNotThermodynamic) {
    TitrationWindow& window = titration();
    window.samplePanel().addFromLibrary(*findEntry("disodium-edta"));
    window.samplePanel().addFromLibrary(*findEntry("acetic"));
    type(window.field(TitrationInput::FinalVolume), QStringLiteral("10"));
    QLabel& notice = window.resultsPanel().notice();

    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_TRUE(notice.text().isEmpty()) << "ideal activities correct nothing";
    EXPECT_TRUE(notice.isHidden());
    choose(window.activityChoice(), QStringLiteral("Davies"));
    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_FALSE(notice.isHidden());
    EXPECT_TRUE(notice.text().startsWith("The pKa values of disodium-edta (I = 0.1 mol/L) are "
                                         "not thermodynamic"))
        << notice.text().toStdString();
    EXPECT_FALSE(notice.text().contains("acetic"));

    const CalculatorRun withDavies =
        calculator({"ph", "--acid", "disodium-edta@0.1", "--acid", "acetic@0.1", "--davies"});
    ASSERT_EQ(withDavies.exitCode, 0) << withDavies.err;
    EXPECT_EQ(withDavies.err, "corvane-calc: note: " + notice.text().toStdString() + "\n");
    for (const std::vector<std::string>& quiet :
         {std::vector<std::string>{"ph", "--acid", "disodium-edta@0.1"},
          std::vector<std::string>{"ph", "--acid", "acetic@0.1", "--davies"}}) {
        const CalculatorRun run = calculator(quiet);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "") << quiet.back();
    }
    // A typed row carries no ionic strength of its own; once a library row's pKa values are
    // typed over, its constants are the user's.
    editCell(window, 0, ComponentInput::Pkas, QStringLiteral("6.13, 10.37"));
    editCell(window, 0, ComponentInput::BaseEquivalents, QStringLiteral("0"));
    ASSERT_TRUE(calculate(window)) << errors.text();
    EXPECT_TRUE(notice.isHidden());
}

} // namespace
} // namespace corvane
