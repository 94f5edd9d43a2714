// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/acid_table_reader.h"
#include "model/failure.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr const char* header = "name,formula,pkas,charge,ionic_strength,other_names,source\n";

TEST(ReadAcidTable, ReadsQuotedFieldsSignsAndWindowsLineEnds) {
    const std::string text =
        std::string("name,formula,pkas,charge,ionic_strength,other_names,source\r\n") +
        "acetic,CH3COOH,4.76,0,0,acetic acid;vinegar acid,\"Handbook, 1st ed., \"\"table\"\" "
        "5\"\r\n" +
        "edta,\"H6Y(2+)\",-0.5;1.5;2;2.69;6.13;10.37,+2,0.1,,Harris\r\n" +
        "sulfuric,HSO4-,1.99,-1,0,\"bisulfate;NaHSO4\",\"\"\"quoted\"\"\"";
    const std::vector<LibraryAcid> acids = readAcidTable(text, "fixture.csv");
    ASSERT_EQ(acids.size(), 3u);

    EXPECT_EQ(acids[0].name, "acetic");
    EXPECT_EQ(acids[0].formula, "CH3COOH");
    EXPECT_EQ(acids[0].pks, std::vector<double>{4.76});
    EXPECT_EQ(acids[0].charge, 0);
    EXPECT_EQ(acids[0].source, "Handbook, 1st ed., \"table\" 5");

    EXPECT_EQ(acids[1].formula, "H6Y(2+)");
    EXPECT_EQ(acids[1].pks, (std::vector<double>{-0.5, 1.5, 2.0, 2.69, 6.13, 10.37}));
    EXPECT_EQ(acids[1].charge, 2);
    EXPECT_EQ(acids[1].ionicStrength, 0.1);
    EXPECT_EQ(acids[1].source, "Harris");
    EXPECT_EQ(acids[0].ionicStrength, 0.0);

    EXPECT_EQ(acids[0].otherNames, (std::vector<std::string>{"acetic acid", "vinegar acid"}));
    EXPECT_TRUE(acids[1].otherNames.empty());
    EXPECT_EQ(acids[2].otherNames, (std::vector<std::string>{"bisulfate", "NaHSO4"}));

    EXPECT_EQ(acids[2].charge, -1);
    EXPECT_EQ(acids[2].source, "\"quoted\"");
}

TEST(ReadAcidTable, AHeaderAloneIsAnEmptyTable) {
    EXPECT_TRUE(readAcidTable(header, "fixture.csv").empty());
}

struct Malformed {
    const char* what;
    std::string text;
    FailureKind kind;
    const char* message; // the whole message, naming the file and the line
};

void PrintTo(const Malformed& c, std::ostream* out) {
    *out << c.what;
}

class MalformedTable : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedTable, FailsNamingTheLine) {
    const Malformed& c = GetParam();
    try {
        readAcidTable(c.text, "acids.csv");
        ADD_FAILURE() << "read without a failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), c.kind);
        EXPECT_EQ(failure.message(), c.message);
    }
}

const std::string good = "acetic,CH3COOH,4.76,0,0,,Harris\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTable,
    ::testing::Values(
        Malformed{"empty file", "", FailureKind::Value, "acids.csv is empty"},
        Malformed{"wrong header", "name,formula,pka,charge,source\n" + good, FailureKind::Value,
                  "acids.csv line 1: the header is \"name,formula,pka,charge,source\", expected "
                  "\"name,formula,pkas,charge,ionic_strength,other_names,source\""},
        Malformed{"blank line between entries", header + good + "\n" + good, FailureKind::Value,
                  "acids.csv line 3: the line is empty"},
        Malformed{"four fields", header + good + "formic,HCOOH,3.75,0\n", FailureKind::Value,
                  "acids.csv line 3: expected 7 fields "
                  "(name,formula,pkas,charge,ionic_strength,other_names,source), found 4"},
        Malformed{"unquoted comma in the source",
                  header + std::string("formic,HCOOH,3.75,0,0,,A, B"), FailureKind::Value,
                  "acids.csv line 2: expected 7 fields "
                  "(name,formula,pkas,charge,ionic_strength,other_names,source), found 8"},
        Malformed{"empty name", header + std::string(",HCOOH,3.75,0,0,,CRC"), FailureKind::Value,
                  "acids.csv line 2: the name is empty"},
        Malformed{"upper-case name", header + std::string("Formic,HCOOH,3.75,0,0,,CRC"),
                  FailureKind::Value,
                  "acids.csv line 2: the name \"Formic\" may hold only lower-case letters, digits "
                  "and hyphens"},
        Malformed{"space in the name", header + std::string("formic acid,HCOOH,3.75,0,0,,CRC"),
                  FailureKind::Value,
                  "acids.csv line 2: the name \"formic acid\" may hold only lower-case letters, "
                  "digits and hyphens"},
        Malformed{"name used twice", header + good + good, FailureKind::Value,
                  "acids.csv line 3: the name \"acetic\" is used twice"},
        Malformed{"empty formula", header + std::string("formic,,3.75,0,0,,CRC"),
                  FailureKind::Value, "acids.csv line 2: the formula of \"formic\" is empty"},
        Malformed{"empty source", header + std::string("formic,HCOOH,3.75,0,0,,"),
                  FailureKind::Value, "acids.csv line 2: the source of \"formic\" is empty"},
        Malformed{"no pKa value", header + std::string("formic,HCOOH,,0,0,,CRC"),
                  FailureKind::Conversion, "acids.csv line 2: the pKa value \"\" is not a number"},
        Malformed{"decimal comma", header + std::string("formic,HCOOH,\"3,75\",0,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the pKa value \"3,75\" is not a number"},
        Malformed{"trailing text", header + std::string("formic,HCOOH,3.75x,0,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the pKa value \"3.75x\" is not a number"},
        Malformed{"trailing separator", header + std::string("oxalic,H2C2O4,1.25;,0,0,,CRC"),
                  FailureKind::Conversion, "acids.csv line 2: the pKa value \"\" is not a number"},
        Malformed{"space around a value", header + std::string("oxalic,H2C2O4,1.25; 4.27,0,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the pKa value \" 4.27\" is not a number"},
        Malformed{"not a number", header + std::string("formic,HCOOH,nan,0,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the pKa value \"nan\" is not a number"},
        Malformed{"infinite", header + std::string("formic,HCOOH,inf,0,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the pKa value \"inf\" is not a number"},
        Malformed{"beyond a double", header + std::string("formic,HCOOH,1e400,0,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the pKa value \"1e400\" is not a number"},
        Malformed{"descending values", header + std::string("oxalic,H2C2O4,4.27;1.25,0,0,,CRC"),
                  FailureKind::Value,
                  "acids.csv line 2: the pKa values \"4.27;1.25\" are not in strictly ascending "
                  "order"},
        Malformed{"equal values", header + std::string("oxalic,H2C2O4,4.27;4.27,0,0,,CRC"),
                  FailureKind::Value,
                  "acids.csv line 2: the pKa values \"4.27;4.27\" are not in strictly ascending "
                  "order"},
        Malformed{"seven values", header + std::string("x,X,1;2;3;4;5;6;7,0,0,,CRC"),
                  FailureKind::Value,
                  "acids.csv line 2: the pKa values \"1;2;3;4;5;6;7\" are more "
                  "than 6"},
        Malformed{"fractional charge", header + std::string("formic,HCOOH,3.75,0.5,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the charge \"0.5\" is not an integer"},
        Malformed{"no charge", header + std::string("formic,HCOOH,3.75,,0,,CRC"),
                  FailureKind::Conversion, "acids.csv line 2: the charge \"\" is not an integer"},
        Malformed{"two signs", header + std::string("formic,HCOOH,3.75,+-1,0,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the charge \"+-1\" is not an integer"},
        Malformed{"charge above 6", header + std::string("x,X,3.75,7,0,,CRC"), FailureKind::Range,
                  "acids.csv line 2: the charge \"7\" is outside -6 to +6"},
        Malformed{"charge below -6", header + std::string("x,X,3.75,-7,0,,CRC"), FailureKind::Range,
                  "acids.csv line 2: the charge \"-7\" is outside -6 to +6"},
        Malformed{"no ionic strength", header + std::string("formic,HCOOH,3.75,0,,,CRC"),
                  FailureKind::Conversion,
                  "acids.csv line 2: the ionic strength \"\" is not a number"},
        Malformed{"negative ionic strength", header + std::string("formic,HCOOH,3.75,0,-0.1,,CRC"),
                  FailureKind::Range,
                  "acids.csv line 2: the ionic strength \"-0.1\" is outside 0 to 5"},
        Malformed{"ionic strength beyond any table", header + std::string("x,X,3.75,0,6,,CRC"),
                  FailureKind::Range,
                  "acids.csv line 2: the ionic strength \"6\" is outside 0 to 5"},
        Malformed{"empty other name",
                  header + std::string("formic,HCOOH,3.75,0,0,formic acid;,CRC"),
                  FailureKind::Value,
                  "acids.csv line 2: the other names \"formic acid;\" hold an empty one"},
        Malformed{"unclosed quote", header + std::string("formic,HCOOH,3.75,0,0,,\"CRC"),
                  FailureKind::Value, "acids.csv line 2: a quoted field has no closing quote"},
        Malformed{"text after a closing quote",
                  header + std::string("formic,\"HCOOH\"x,3.75,0,0,,CRC"), FailureKind::Value,
                  "acids.csv line 2: text follows the closing quote of a field"},
        Malformed{"quote inside an unquoted field",
                  header + std::string("formic,HCO\"OH,3.75,0,0,,CRC"), FailureKind::Value,
                  "acids.csv line 2: a quote inside the unquoted field \"HCO\"OH\""}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

// Qt sets the C locale from the environment; under a German locale strtod stops at the
// point of "4.76". The table must read the same.
TEST(ReadAcidTable, IgnoresTheProcessLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (build.sh test generates it)";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    const std::string printed = buffer;
    const std::vector<LibraryAcid> acids = readAcidTable(header + good, "acids.csv");
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_EQ(printed, "1,5") << "the locale did not take effect";
    ASSERT_EQ(acids.size(), 1u);
    EXPECT_EQ(acids[0].pks, std::vector<double>{4.76});
}

} // namespace
} // namespace corvane
