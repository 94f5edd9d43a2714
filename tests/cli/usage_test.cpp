// SPDX-License-Identifier: GPL-3.0-or-later
// The calculator's command line as a user meets it: help and version on the standard output
// with exit code 0, usage errors on the standard error stream with exit code 2.

#include "calculator_process.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

// Runs the calculator with a row's arguments through runCalculatorProcess and checks the exit code
// and the two captured output streams. Two tables feed the two parameterised tests: the test body
// reads its row with GetParam, and the lambda that closes the table turns the row's name into the
// end of the test's name. Help and error texts are searched for as parts, so the words around them
// may change, while the version line is compared whole. No state passes from one run to the next.
struct HelpCase {
    // Ends the test's name, as in Commands/Help.GoesToTheStandardOutputAndSucceeds/Top, so it must
    // be unique in its table and hold just letters, digits or underscores.
    const char* name;
    std::vector<std::string> args;
    std::string usageLine; // the first line that names the command
};

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, GoesToTheStandardOutputAndSucceeds) {
    const auto run = runCalculatorProcess(GetParam().args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The line may stand anywhere in the output; if find gives npos, the failure prints the output
    // that lacked it.
    EXPECT_NE(run.out.find(GetParam().usageLine), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Help,
    ::testing::Values(HelpCase{"Top", {"--help"}, "Usage: corvane-calc [OPTIONS] SUBCOMMAND"},
                      HelpCase{"Short", {"-h"}, "Usage: corvane-calc [OPTIONS] SUBCOMMAND"},
                      HelpCase{
                          "Fractions", {"fractions", "--help"}, "Usage: corvane-calc fractions"},
                      // Help wins over the missing required options.
                      HelpCase{"FractionsWithPartOfItsOptions",
                               {"fractions", "--ph", "7", "--help"},
                               "Usage: corvane-calc fractions"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Version, NamesTheProgramAndItsVersion) {
    const auto run = runCalculatorProcess({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The three literals are joined at compile time, so CORVANE_VERSION must be a string literal.
    // Comparing the whole output also rules out extra lines.
    EXPECT_EQ(run.out, "corvane-calc " CORVANE_VERSION "\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message; // a part of the report that names what is wrong
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndSayWhatIsWrong) {
    const auto run = runCalculatorProcess(GetParam().args);
    EXPECT_EQ(run.exitCode, 2);
    // A script that pipes the results onwards must receive nothing from a refused command.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Run with --help for more information."), std::string::npos);
}

// A row makes one mistake in an otherwise complete command, so that mistake decides the message:
// SevenPka has a good --ph and one value more than the limit of 6. The list 1,,3 splits into three
// pieces and the empty middle one is quoted as "". The step 0,1 must be refused whole, not read as
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{"NoSubcommand", {}, "A subcommand is required"},
        UsageCase{"UnknownSubcommand", {"speciate"}, "unknown subcommand \"speciate\""},
        UsageCase{
            "UnknownOption", {"fractions", "--pka", "1", "--ph", "7", "--colour"}, "--colour"},
        UsageCase{"MissingPka", {"fractions", "--ph", "7"}, "--pka"},
        UsageCase{"NoPh", {"fractions", "--pka", "4.76"}, "give --ph or --range"},
        UsageCase{"PhAndRange",
                  {"fractions", "--pka", "4.76", "--ph", "7", "--range", "0", "1", "0.1"},
                  "--range"},
        UsageCase{"RangeOfTwo", {"fractions", "--pka", "4.76", "--range", "0", "1"}, "--range"},
        UsageCase{"PhNotANumber",
                  {"fractions", "--pka", "4.76", "--ph", "seven"},
                  "--ph: could not convert text to a number: \"seven\""},
        UsageCase{"PkaNotANumber",
                  {"fractions", "--pka", "4.76,x", "--ph", "7"},
                  "--pka: could not convert text to a number: \"x\""},
        UsageCase{"EmptyPkaBetweenCommas",
                  {"fractions", "--pka", "1,,3", "--ph", "7"},
                  "--pka: could not convert text to a number: \"\""},
        UsageCase{"SevenPka",
                  {"fractions", "--pka", "1,2,3,4,5,6,7", "--ph", "7"},
                  "--pka: at most 6 pKa values are allowed"},
        UsageCase{"RangeNotANumber",
                  {"fractions", "--pka", "1", "--range", "0", "14", "0,1"},
                  "--range: could not convert text to a number: \"0,1\""},
        UsageCase{
            "NoThreads", {"fractions", "--pka", "1", "--ph", "7", "--threads", "0"}, "--threads"},
        UsageCase{"ThreadsNotANumber",
                  {"fractions", "--pka", "1", "--ph", "7", "--threads", "two"},
                  "--threads"},
        UsageCase{"UnknownFormat",
                  {"fractions", "--pka", "1", "--ph", "7", "--format", "xml"},
                  "--format"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
