// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs a new user tried on the calculator that it once took wrongly: each is refused (or
// warned of) with its exit code and a message that names the cause.

#include "calculator_process.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> errSays; // each in the standard error text; none: it is empty
    std::string outSays;              // in the standard output; empty: it is empty
};

class InputFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(InputFaults, AreNamedWithTheirExitCode) {
    const FaultCase& c = GetParam();
    const auto run = runCalculatorProcess(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.errSays.empty()) {
        EXPECT_EQ(run.err, "");
    }
    for (const std::string& text : c.errSays) {
        EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    if (c.outSays.empty()) {
        EXPECT_EQ(run.out, "");
    } else {
        EXPECT_NE(run.out.find(c.outSays), std::string::npos) << run.out;
    }
}

const std::vector<std::string> acetic{"--acid", "4.76@0.1"};

std::vector<std::string> titrate(std::vector<std::string> more) {
    std::vector<std::string> args{"titrate", "--acid", "4.76@0.1", "--titrant", "base@0.1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFaults,
    ::testing::Values(
        // 1 + 1e-17 == 1 in double precision: the rows would repeat pH 1 without end.
        FaultCase{"FractionsStepThatDoesNotMove",
                  {"fractions", "--pka", "4.76", "--range", "1", "2", "1e-17"},
                  1,
                  {"division by zero: the pH step, 1e-17, is too small to move from 1.0"},
                  ""},
        FaultCase{"BufferStepThatDoesNotMove",
                  {"buffer", "--acid", "4.76@0.1", "--range", "1", "2", "1e-17"},
                  1,
                  {"division by zero: the pH step, 1e-17"},
                  ""},
        FaultCase{"LogcStepThatDoesNotMove",
                  {"logc", "--acid", "4.76@0.1", "--range", "1", "2", "1e-17"},
                  1,
                  {"division by zero: the pH step, 1e-17"},
                  ""},
        FaultCase{"VolumeStepThatCannotEnd",
                  titrate({"--volume", "25", "--to", "1", "--step", "1e-17"}),
                  1,
                  {"length error: a volume grid of 1e+17 points"},
                  ""},
        // A solution of HCl alone: h - Kw / h = 1e-3, h = 1.00000001e-3, pH 2.99999999566;
        // I = (h + Kw / h + C_S) / 2 = 1.00000001e-3.
        FaultCase{"CsvOfNoAcidHasThePh",
                  {"ph", "--strong-acid", "1e-3", "--format", "csv"},
                  0,
                  {},
                  "\n2.99999999565705"},
        FaultCase{"ConcentrationNoSolutionHolds",
                  {"ph", "--acid", "4.76@1e300"},
                  1,
                  {"value error: the concentration of acid 1, 1e+300 mol/L, is above 60.0 mol/L"},
                  ""},
        FaultCase{"TitrantNoSolutionHolds",
                  {"titrate", "--acid", "4.76@0.1", "--titrant", "base@100", "--volume", "25",
                   "--to", "50"},
                  1,
                  {"the titrant concentration, 100.0 mol/L, is above 60.0"},
                  ""},
        FaultCase{"NegativePkw", {"ph", "--pkw", "-5"}, 1, {"value error: pKw, -5.0"}, ""},
        FaultCase{
            "ZeroPkw", {"ph", "--pkw", "0"}, 1, {"value error: pKw, 0.0, is not positive"}, ""},
        // 2 M NaCl: I = 2 mol/L, twice Davies' limit.
        FaultCase{"DaviesFarBeyondItsRange",
                  {"ph", "--strong-base", "2", "--strong-acid", "2", "--davies"},
                  1,
                  {"range error: the ionic strength, 2.0", "beyond 1.0 mol/L"},
                  ""},
        // 0.7 M NaCl: computed (a(H+) = a(OH-), pH 7), with a warning; I = 0.7 + 1e-7 /
        // gamma1 = 0.70000013 (extreme_inputs_test.cpp).
        FaultCase{"DaviesBeyondItsRange",
                  {"ph", "--strong-base", "0.7", "--strong-acid", "0.7", "--davies"},
                  0,
                  {"corvane-calc: warning: the ionic strength, 0.70000013"},
                  "pH              7.0000\n"},
        FaultCase{"DaviesWarnedOfAlongATitration",
                  titrate({"--volume", "25", "--to", "10", "--strong-base", "0.6", "--strong-acid",
                           "0.6", "--davies"}),
                  0,
                  {"corvane-calc: warning: the ionic strength, 0.60"},
                  "V (mL)"},
        // A decimal comma: 4 and 76, computed as given, with a warning.
        FaultCase{"DecimalCommaInAPkaList",
                  {"fractions", "--pka", "4,76", "--ph", "3"},
                  0,
                  {"warning: --pka 4.0,76.0: 76.0 lies outside the usual -2.0 ... 16.0",
                   "decimal mark a point"},
                  "3.0\t"},
        FaultCase{"PkaListOutOfOrder",
                  {"ph", "--acid", "7.2,2.15@0.1"},
                  0,
                  {"warning: --acid 7.2,2.15: the pKa values are not in ascending order"},
                  "pH "},
        FaultCase{"UsualPkaListHasNoWarning",
                  {"fractions", "--pka", "-1.5,2.15,7.2,12.35,15.5", "--ph", "3"},
                  0,
                  {},
                  "3.0\t"},
        FaultCase{"StepBeyondTheFinalVolume",
                  titrate({"--volume", "25", "--to", "5", "--step", "10"}),
                  1,
                  {"value error: a volume grid needs at least two points: a step of 10.0 mL"},
                  ""},
        FaultCase{"HexThreadCount",
                  {"fractions", "--pka", "4.76", "--ph", "3", "--threads", "0x4"},
                  2,
                  {"--threads: \"0x4\" is not a whole number"},
                  ""},
        FaultCase{"ThreadCountInExponentForm",
                  {"fractions", "--pka", "4.76", "--ph", "3", "--threads", "1e1"},
                  2,
                  {"--threads: \"1e1\" is not a whole number"},
                  ""},
        FaultCase{"NoThreads",
                  {"fractions", "--pka", "4.76", "--ph", "3", "--threads", "0"},
                  2,
                  {"--threads: 0 is not a whole number from 1 to 64"},
                  ""},
        FaultCase{"VolumesThatOverflow",
                  titrate({"--volume", "1e308", "--to", "1.7e308"}),
                  1,
                  {"range error: the sample and titrant volumes together"},
                  ""},
        // At pH -160 the terms 10^(5 + 160) and 10^(9.76 + 320) leave the double range
        // unscaled; scaled by the largest, f2 = 1, f1 = 10^(165 - 329.76) = 1.738e-165 and
        // f0 = 10^-329.76, below the smallest double: 0.
        FaultCase{"FractionsFarBelowThePkas",
                  {"fractions", "--pka", "4.76,5", "--ph", "-160"},
                  0,
                  {},
                  "-160.0\t0.000E+00\t\t1.738E-165\t\t1.000E+00\t\t\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpOutput, ThatCannotBeWrittenIsAFailure) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"titrate", "--help"}}) {
        const auto run = testing::runCalculatorProcessInto(args, "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("file error: the help text could not be written"), std::string::npos)
            << run.err;
    }
}

// The help says how inflection points are decided and which limits hold.
TEST(HelpOutput, StatesTheRulesAndTheLimits) {
    const auto titrateHelp = runCalculatorProcess({"titrate", "--help"});
    ASSERT_EQ(titrateHelp.exitCode, 0);
    for (const char* text : {"stoichiometric", "inflection", "root of d2pH/dV2",
                             "at least 5.0 times", "not by the grid", "up to 60", "0.5 mol/L",
                             "beyond 1 mol/L", "decimal mark", "above 0"}) {
        EXPECT_NE(titrateHelp.out.find(text), std::string::npos) << text;
    }
    const auto bufferHelp = runCalculatorProcess({"buffer", "--help"});
    ASSERT_EQ(bufferHelp.exitCode, 0);
    EXPECT_NE(bufferHelp.out.find("beta at a given pH does not depend on it"), std::string::npos)
        << bufferHelp.out;
}

// 0 to 0.0002 mL in 5 points is a step of 0.00005 mL: every volume prints apart, in the
// text as in CSV (each number's shortest round-trip form; 0.0002 x 3/4 is the double
// 0.00015000000000000001).
TEST(TitrationDigits, DistinctVolumesPrintDistinct) {
    const auto text =
        runCalculatorProcess(titrate({"--volume", "0.001", "--to", "0.0002", "--points", "5"}));
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const char* row :
         {"\n0.00000  ", "\n0.00005  ", "\n0.00010  ", "\n0.00015  ", "\n0.00020  "}) {
        EXPECT_NE(text.out.find(row), std::string::npos) << row << "\n" << text.out;
    }
    std::vector<std::string> csvArgs =
        titrate({"--volume", "0.001", "--to", "0.0002", "--points", "5", "--format", "csv"});
    const auto csv = runCalculatorProcess(csvArgs);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    for (const char* row : {"\ncurve,0.0,", "\ncurve,5e-05,", "\ncurve,0.0001,", "\ncurve,0.00015",
                            "\ncurve,0.0002,"}) {
        EXPECT_NE(csv.out.find(row), std::string::npos) << row << "\n" << csv.out;
    }
}

// The inflection point of acetic acid lies 1.4e-6 mL before the stoichiometric 25 mL
// (equivalence_points_test.cpp): the equivalence table prints them apart, with six decimals
// (10^-6 <= 1.4e-6).
TEST(TitrationDigits, InflectionAndStoichiometricPointsPrintApart) {
    const auto run = runCalculatorProcess(titrate({"--volume", "25", "--to", "50"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\n  24.999999  8.7294  inflection"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  25.000000  8.7295  stoichiometric  1"), std::string::npos)
        << run.out;
}

} // namespace
} // namespace corvane
