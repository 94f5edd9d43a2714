// SPDX-License-Identifier: GPL-3.0-or-later
// The substances of the library: the reader's checks, the built-in entries against their
// formulas, the conjugate-name search and the ionic strength of every entry's constants.

#include "data/acid_library.h"
#include "data/substance_table_reader.h"
#include "model/failure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

const std::string substanceHeader =
    "name,formula,acid,acid_units,base_equivalents,other_names,source\n";

std::vector<LibraryAcid> twoAcids() {
    return {{"acetic", "CH3COOH", {4.76}, 0, 0, {}, "Harris"},
            {"phosphoric", "H3PO4", {2.15, 7.2, 12.35}, 0, 0, {}, "Harris"}};
}

TEST(ReadSubstanceTable, ReadsEntriesPointingIntoTheAcids) {
    const std::vector<LibraryAcid> acids = twoAcids();
    const std::vector<LibrarySubstance> substances = readSubstanceTable(
        substanceHeader +
            "sodium-acetate,CH3COONa,acetic,1,1,acetate;NaOAc,\"Stoichiometry, by formula\"\n" +
            "disodium-hydrogen-phosphate,Na2HPO4,phosphoric,1,2,,Formula",
        "fixture.csv", acids);
    ASSERT_EQ(substances.size(), 2u);
    EXPECT_EQ(substances[0].name, "sodium-acetate");
    EXPECT_EQ(substances[0].acid, &acids[0]);
    EXPECT_EQ(substances[0].baseEquivalents, 1.0);
    EXPECT_EQ(substances[0].otherNames, (std::vector<std::string>{"acetate", "NaOAc"}));
    EXPECT_EQ(substances[0].source, "Stoichiometry, by formula");
    EXPECT_EQ(substances[1].acid, &acids[1]);
    EXPECT_EQ(substances[1].baseEquivalents, 2.0);
    EXPECT_TRUE(substances[1].otherNames.empty());
}

struct MalformedSubstance {
    const char* name;
    std::string line;
    const char* message;
};

class MalformedSubstances : public ::testing::TestWithParam<MalformedSubstance> {};

TEST_P(MalformedSubstances, FailNamingTheLine) {
    const std::vector<LibraryAcid> acids = twoAcids();
    try {
        readSubstanceTable(substanceHeader + GetParam().line, "substances.csv", acids);
        ADD_FAILURE() << "read without a failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), std::string("substances.csv line 2: ") + GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSubstances,
    ::testing::Values(
        MalformedSubstance{"UnknownAcid", "x,X,vinegar,1,1,,S",
                           "the acid \"vinegar\" is not in the library"},
        MalformedSubstance{"NameOfAnAcid", "acetic,X,acetic,1,1,,S",
                           "the name \"acetic\" is used twice (by an acid or a substance)"},
        MalformedSubstance{"UpperCaseName", "Borax,X,acetic,1,1,,S",
                           "the name \"Borax\" is not lower-case letters, digits and hyphens"},
        MalformedSubstance{"MoreEquivalentsThanProtons", "x,X,acetic,1,2,,S",
                           "the base equivalents \"2\" are outside 0 to the 1 protons of the acid"},
        MalformedSubstance{
            "NegativeEquivalents", "x,X,acetic,1,-1,,S",
            "the base equivalents \"-1\" are outside 0 to the 1 protons of the acid"},
        MalformedSubstance{"FractionalUnits", "x,X,acetic,1.5,1,,S",
                           "the acid units \"1.5\" are not a whole number from 1 to 10"},
        MalformedSubstance{"EmptyOtherName", "x,X,acetic,1,1,a;;b,S",
                           "the other names \"a;;b\" hold an empty one"},
        MalformedSubstance{"NoSource", "x,X,acetic,1,1,,", "the source of \"x\" is empty"},
        MalformedSubstance{
            "SixFields", "x,X,acetic,1,1,S",
            "expected 7 fields (name,formula,acid,acid_units,base_equivalents,other_names,"
            "source), found 6"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KnownSubstance {
    const char* name;
    const char* acid;
    double acidUnits;
    double baseEquivalents;
};

// Worked out from each formula: the acid's fully protonated form less the protons the
// substance lacks (NH3 = NH4+ - H+; Na2HPO4 = H3PO4 - 2 H+; Na2B4O7 in water = 2 B(OH)3 +
// 2 B(OH)4-, four boric acid less two protons; Na2H2Y = H6Y2+ - 4 H+).
TEST(SubstanceLibrary, HoldsTheSubstancesACourseWeighsOut) {
    const KnownSubstance known[] = {
        {"ammonia", "ammonium", 1, 1},
        {"sodium-acetate", "acetic", 1, 1},
        {"disodium-hydrogen-phosphate", "phosphoric", 1, 2},
        {"sodium-carbonate", "carbonic", 1, 2},
        {"sodium-hydrogen-carbonate", "carbonic", 1, 1},
        {"borax", "boric", 4, 2},
        {"glycine-zwitterion", "glycine", 1, 1},
        {"disodium-edta", "edta", 1, 4},
    };
    for (const KnownSubstance& k : known) {
        SCOPED_TRACE(k.name);
        const std::optional<LibraryEntry> entry = findEntry(k.name);
        ASSERT_TRUE(entry.has_value());
        ASSERT_NE(entry->substance(), nullptr);
        EXPECT_EQ(entry->acid().name, k.acid);
        EXPECT_EQ(entry->acidUnits(), k.acidUnits);
        EXPECT_EQ(entry->baseEquivalents(), k.baseEquivalents);
        EXPECT_FALSE(entry->source().empty());
    }
    // An acid's own entry is the acid with nothing given away.
    const std::optional<LibraryEntry> acetic = findEntry("ACETIC");
    ASSERT_TRUE(acetic.has_value());
    EXPECT_EQ(acetic->substance(), nullptr);
    EXPECT_EQ(acetic->baseEquivalents(), 0.0);
    EXPECT_FALSE(findEntry("vinegar").has_value());
}

std::vector<std::string> foundNames(const std::vector<LibraryEntry>& entries) {
    std::vector<std::string> names;
    for (const LibraryEntry& entry : entries) {
        names.push_back(entry.name());
    }
    return names;
}

bool listsName(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// People search by the substance and by the conjugate's name; both lead to the acid.
TEST(SearchLibrary, FindsAcidsByTheNamesOfWhatIsMadeOfThem) {
    const struct {
        const char* query;
        std::vector<std::string> found; // among others
    } cases[] = {
        {"ammonia", {"ammonium", "ammonia"}},
        {"NH3", {"ammonium", "ammonia"}},
        {"phosphate", {"phosphoric", "disodium-hydrogen-phosphate", "trisodium-phosphate"}},
        {"acetate", {"acetic", "sodium-acetate"}},
        {"carbonate", {"carbonic", "sodium-carbonate", "sodium-hydrogen-carbonate"}},
        {"bicarbonate", {"carbonic", "sodium-hydrogen-carbonate"}},
        {"Na2HPO4", {"phosphoric", "disodium-hydrogen-phosphate"}},
        {"phosphate", {"sodium-dihydrogen-phosphate"}},
        {"borax", {"boric", "borax"}},
        {"zwitterion", {"glycine", "glycine-zwitterion"}},
        {"Na2H2EDTA", {"edta", "disodium-edta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::vector<std::string> names = foundNames(searchLibrary(c.query));
        for (const std::string& name : c.found) {
            EXPECT_TRUE(listsName(names, name)) << name;
        }
    }
    EXPECT_FALSE(listsName(foundNames(searchLibrary("ammonia")), "acetic"));
    EXPECT_EQ(searchLibrary("").size(), acidLibrary().size() + substanceLibrary().size());
    EXPECT_TRUE(searchLibrary("no such thing").empty());
}

// Every entry says at what ionic strength its constants hold: zero for the thermodynamic
// compilations, 0.1 mol/L for Harris's EDTA values (pKa1 at 1 M, the rest at 0.1 M).
TEST(AcidLibrary, EveryEntryNamesTheIonicStrengthOfItsConstants) {
    for (const LibraryAcid& acid : acidLibrary()) {
        SCOPED_TRACE(acid.name);
        const bool notThermodynamic = acid.source.find("I = ") != std::string::npos;
        EXPECT_EQ(acid.ionicStrength > 0, notThermodynamic)
            << "the source and the ionic strength disagree";
    }
    EXPECT_EQ(findAcid("edta")->ionicStrength, 0.1);
    EXPECT_EQ(findAcid("acetic")->ionicStrength, 0.0);
}

} // namespace
} // namespace corvane
