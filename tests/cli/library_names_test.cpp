// SPDX-License-Identifier: GPL-3.0-or-later
// The acid library on the command line: `acids` lists and searches it, and a library name
// stands for an acid's pKa values and charge wherever an acid is given.

#include "calculator_process.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

std::vector<std::string> namesIn(const nlohmann::json& list) {
    std::vector<std::string> names;
    for (const auto& acid : list) {
        names.push_back(acid["name"].get<std::string>());
    }
    return names;
}

nlohmann::json acidsDocument(std::vector<std::string> args) {
    args.insert(args.begin(), "acids");
    args.insert(args.end(), {"--format", "json"});
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return nlohmann::json::parse(run.out);
}

TEST(AcidsCommand, ListsEveryEntryWithItsValuesAndSource) {
    const auto list = acidsDocument({});
    EXPECT_GE(list.size(), 60u);
    bool sawPhosphoric = false;
    for (const auto& acid : list) {
        EXPECT_FALSE(acid["source"].get<std::string>().empty()) << acid["name"];
        if (acid["name"] == "phosphoric") {
            sawPhosphoric = true;
            // Handbook values at 25 degrees C and zero ionic strength.
            EXPECT_EQ(acid["pKa"], nlohmann::json({2.15, 7.20, 12.35}));
            EXPECT_EQ(acid["charge"], 0);
            EXPECT_EQ(acid["formula"], "H3PO4");
        }
    }
    EXPECT_TRUE(sawPhosphoric);
}

TEST(AcidsCommand, SearchIgnoresCaseAndAccentsAndMatchesFormulas) {
    struct Case {
        const char* query;
        const char* expected; // a name the result must hold
    };
    for (const Case& c : {Case{"ACETIC", "acetic"}, Case{"acétic", "acetic"},
                          Case{"H3PO4", "phosphoric"}, Case{"nh4+", "ammonium"}}) {
        const auto names = namesIn(acidsDocument({"--search", c.query}));
        ASSERT_FALSE(names.empty()) << c.query;
        // The entry named so first; others that merely hold the text (glycine is
        // "aminoacetic acid") come after it.
        EXPECT_EQ(names.front(), c.expected) << c.query;
    }
}

// One library, one search: the calculator lists the substances and orders what it finds as
// the window's dialog does, the entry named exactly first.
TEST(AcidsCommand, SearchesSubstancesTooWithTheEntryNamedAsTypedFirst) {
    struct Case {
        const char* query;
        std::vector<std::string> firstNames; // the start of the list, in order
        const char* alsoFound;
    };
    for (const Case& c : {Case{"phosphate", {"trisodium-phosphate"}, "disodium-hydrogen-phosphate"},
                          Case{"ammonia", {"ammonia", "ammonium"}, "ammonium"},
                          Case{"sodium carbonate", {"sodium-carbonate"}, "carbonic"},
                          Case{"carbonic acid", {"carbonic"}, "carbonic"},
                          Case{"ammonium chloride", {"ammonium"}, "methylammonium"}}) {
        const auto names = namesIn(acidsDocument({"--search", c.query}));
        ASSERT_GE(names.size(), c.firstNames.size()) << c.query;
        EXPECT_EQ(std::vector<std::string>(names.begin(),
                                           names.begin() +
                                               static_cast<std::ptrdiff_t>(c.firstNames.size())),
                  c.firstNames)
            << c.query;
        EXPECT_NE(std::find(names.begin(), names.end(), c.alsoFound), names.end()) << c.query;
    }
}

// A substance's entry says what it is made of: Na2HPO4 is phosphoric acid with two
// equivalents of base, borax four boric acid with two; the ammonium entry names its chloride.
TEST(AcidsCommand, ListsWhatASubstanceIsMadeOf) {
    const auto list = acidsDocument({"--search", "Na2HPO4"});
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]["name"], "disodium-hydrogen-phosphate");
    EXPECT_EQ(list[0]["formula"], "Na2HPO4");
    EXPECT_EQ(list[0]["acid"], "phosphoric");
    EXPECT_EQ(list[0]["pKa"], nlohmann::json({2.15, 7.20, 12.35}));
    EXPECT_EQ(list[0]["base_equivalents"], 2.0);
    EXPECT_EQ(list[0]["acid_units"], 1.0);
    const auto borax = acidsDocument({"--search", "borax"});
    ASSERT_FALSE(borax.empty());
    EXPECT_EQ(borax[0]["acid"], "boric");
    EXPECT_EQ(borax[0]["acid_units"], 4.0);
    EXPECT_EQ(borax[0]["base_equivalents"], 2.0);
    const auto ammonium = acidsDocument({"--search", "NH4Cl"});
    ASSERT_FALSE(ammonium.empty());
    EXPECT_EQ(ammonium[0]["name"], "ammonium");
    EXPECT_EQ(ammonium[0]["base_equivalents"], 0.0);
    EXPECT_EQ(ammonium[0]["other_names"], nlohmann::json({"NH4Cl", "ammonium chloride"}));

    const auto text = runCalculatorProcess({"acids", "--search", "sodium acetate"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("sodium-acetate"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("CH3COONa"), std::string::npos) << text.out;
}

TEST(AcidsCommand, NoMatchIsAnEmptyListNotAFailure) {
    EXPECT_TRUE(acidsDocument({"--search", "no-such-acid"}).empty());
    const auto text = runCalculatorProcess({"acids", "--search", "no-such-acid"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, "no acid or substance in the library matches\n");
}

TEST(AcidsCommand, CsvQuotesSourcesThatHoldCommas) {
    const auto run = runCalculatorProcess({"acids", "--search", "phosphoric", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The columns of old first, unchanged; what substances add comes after the source.
    const std::string header =
        "name,formula,pKa,charge,source,acid,acid_units,base_equivalents,other_names\n";
    ASSERT_EQ(run.out.substr(0, header.size()), header);
    const std::string row = run.out.substr(header.size());
    EXPECT_EQ(row.substr(0, std::string("phosphoric,H3PO4,2.15;7.2;12.35,0,\"").size()),
              "phosphoric,H3PO4,2.15;7.2;12.35,0,\"");
    const std::string tail = "\",phosphoric,1.0,0.0,phosphoric acid\n";
    ASSERT_GE(row.size(), tail.size());
    EXPECT_EQ(row.substr(row.size() - tail.size()), tail);
}

double phOf(const std::vector<std::string>& acid) {
    std::vector<std::string> args{"ph", "--format", "json"};
    args.insert(args.end(), acid.begin(), acid.end());
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return nlohmann::json::parse(run.out)["pH"].get<double>();
}

TEST(LibraryNames, StandForTheEntrysValuesAndCharge) {
    // 0.1 M acetic acid: h^2 + Ka h - Ka C = 0 with Ka = 10^-4.76 gives pH 2.8829.
    EXPECT_NEAR(phOf({"--acid", "acetic@0.1"}), 2.88286, 1e-4);
    EXPECT_EQ(phOf({"--acid", "Acetic@0.1"}), phOf({"--acid", "4.76@0.1"}));
    // Ammonium carries charge +1 from the library and comes as its chloride: 0.1 M NH4Cl is a
    // weak acid, h = sqrt(Ka C) = 10^-5.125.
    EXPECT_NEAR(phOf({"--acid", "ammonium@0.1"}), 5.125, 1e-3);
    EXPECT_EQ(phOf({"--acid", "ammonium@0.1"}), phOf({"--acid", "9.25@0.1:+1"}));
    // Ammonia is ammonium with one equivalent of base: Kb = 10^-4.75, [OH-] = (-Kb +
    // sqrt(Kb^2 + 4 Kb C)) / 2 = 1.3246e-3, pH 11.1221.
    EXPECT_NEAR(phOf({"--acid", "ammonia@0.1"}), 11.1221, 1e-3);
    EXPECT_EQ(phOf({"--acid", "ammonia@0.1"}), phOf({"--acid", "9.25@0.1:+1:1"}));
}

TEST(LibraryNames, GiveTheSameFractionsTableAsTheirValues) {
    const auto named = runCalculatorProcess({"fractions", "--pka", "phosphoric", "--ph", "7.2"});
    const auto typed =
        runCalculatorProcess({"fractions", "--pka", "2.15,7.20,12.35", "--ph", "7.2"});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out, typed.out);
}

TEST(LibraryNames, UnknownNamesAndChargesBesideANameAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases{
        {{"ph", "--acid", "vinegar@0.1"}, "the library has no acid called \"vinegar\""},
        {{"fractions", "--pka", "vinegar", "--ph", "7"}, "the library has no acid called"},
        {{"ph", "--acid", "glycine@0.1:+1"}, "gives a charge to a library acid"},
        {{"ph", "--acid", "ammonia@0.1:+1:1"}, "gives a charge to a library acid"},
        {{"ph", "--acid", "4.76@0.1:0:2"}, "equivalents of base outside 0 to its number"},
        {{"ph", "--acid", "4.76@0.1:0:"}, "has no equivalents of base"},
        {{"ph", "--acid", "4.76@0.1:0:x"}, "--acid"},
    };
    for (const Case& c : cases) {
        const auto run = runCalculatorProcess(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args[1];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Words that are numbers are still numbers.
    EXPECT_EQ(runCalculatorProcess({"fractions", "--pka", "inf", "--ph", "7"}).exitCode, 0);
}

} // namespace
} // namespace corvane
