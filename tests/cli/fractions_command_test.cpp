// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane-calc fractions` run as a separate process: its text is the block the window
// appends for the same request, whatever the number of threads, and its failures are the
// window's failures.

#include "calculator_process.h"
#include "model/failure.h"
#include "model/molar_fraction.h"
#include "model/results_block.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

// What the window appends for these pKa values and pH request, or its failure report.
struct WindowOutcome {
    std::string block;
    std::string report;
};

WindowOutcome windowOutcome(const std::vector<double>& pks, double ini, double fin, double step) {
    try {
        Molar_fraction model(pks, ini, fin, step);
        return {resultsBlock(model.getvalues()), {}};
    } catch (const std::exception& failure) {
        return {{}, describeFailure(failure) + "\n"};
    }
}

struct FractionsCase {
    const char* name;
    std::vector<double> pks;
    std::vector<std::string> args; // after "fractions"
    double ini, fin, step;         // the window's request for the same
};

class FractionsLikeTheWindow : public ::testing::TestWithParam<FractionsCase> {};

TEST_P(FractionsLikeTheWindow, WritesTheWindowsBlockOrFailsAsItDoes) {
    const FractionsCase& c = GetParam();
    std::vector<std::string> args{"fractions"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = runCalculatorProcess(args);
    const WindowOutcome window = windowOutcome(c.pks, c.ini, c.fin, c.step);

    // Warnings of unusual pKa values come first, on lines of their own; the window has none.
    std::string report = run.err;
    while (report.starts_with("corvane-calc: warning: ")) {
        report.erase(0, report.find('\n') + 1);
    }
    EXPECT_EQ(run.out, window.block);
    EXPECT_EQ(report, window.report);
    EXPECT_EQ(run.exitCode, window.report.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FractionsLikeTheWindow,
    ::testing::Values(
        // A single pH is the window's one-value request: start = end, step 0.1.
        FractionsCase{"SinglePh", {4.76}, {"--pka", "4.76", "--ph", "4.76"}, 4.76, 4.76, 0.1},
        FractionsCase{"SinglePhOfPhosphoric",
                      {2.15, 7.2, 12.35},
                      {"--pka", "2.15,7.2,12.35", "--ph", "7"},
                      7,
                      7,
                      0.1},
        FractionsCase{"Range", {4.76}, {"--pka", "4.76", "--range", "0", "14", "0.1"}, 0, 14, 0.1},
        FractionsCase{"StepNotDividingRange",
                      {2.15, 7.2, 12.35},
                      {"--pka", "2.15,7.2,12.35", "--range", "0", "1", "0.3"},
                      0,
                      1,
                      0.3},
        FractionsCase{"ReversedRange",
                      {3.13, 4.76, 6.4},
                      {"--pka", "3.13,4.76,6.4", "--range", "14", "0", "0.25"},
                      14,
                      0,
                      0.25},
        FractionsCase{"NoPka", {}, {"--pka", "", "--range", "0", "2", "0.5"}, 0, 2, 0.5},
        FractionsCase{"SixPka",
                      {0.0, 1.5, 2.0, 2.66, 6.16, 10.24},
                      {"--pka", "0.0,1.5,2.0,2.66,6.16,10.24", "--range", "0", "14", "0.01"},
                      0,
                      14,
                      0.01},
        FractionsCase{"NegativePkaAndLocaleFreeNumbers",
                      {-1.5, 1e1},
                      {"--pka=-1.5,1e1", "--range", " 0 ", "+7", "0.7e0"},
                      0,
                      7,
                      0.7},
        FractionsCase{"ExtremeAcidStillFinite",
                      {-5, 20},
                      {"--pka=-5,20", "--range", "-2", "16", "1"},
                      -2,
                      16,
                      1},
        // Failures, reported as the window reports them.
        FractionsCase{"ZeroStep", {4.76}, {"--pka", "4.76", "--range", "0", "1", "0"}, 0, 1, 0},
        FractionsCase{
            "EmptyGrid", {4.76}, {"--pka", "4.76", "--range", "0", "1", "-0.1"}, 0, 1, -0.1},
        FractionsCase{"NanPh", {4.76}, {"--pka", "4.76", "--ph", "nan"}, NAN, NAN, 0.1},
        FractionsCase{
            "InfiniteEnd", {4.76}, {"--pka", "4.76", "--range", "0", "inf", "1"}, 0, INFINITY, 1},
        FractionsCase{
            "ConstantBeyondDoubles", {200, 200}, {"--pka", "200,200", "--ph", "7"}, 7, 7, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fractions, BeyondTheWindowsRowBound) {
    // ceil((1 + 1e-6 - 0) / 1e-6) = 1000001 rows: one more than the window allows. The last is
    // pH 1000000 x 1e-6 = 1.0, where a pKa of 1 puts half of the acid in each form.
    const auto run = runCalculatorProcess({"fractions", "--pka", "1", "--range", "0", "1", "1e-6"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t lines = 0;
    for (char c : run.out) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u + 1'000'001u);
    EXPECT_TRUE(run.out.ends_with("\n1.0\t5.000E-01\t\t5.000E-01\t\t\n"));
}

struct ThreadCase {
    const char* name;
    std::vector<std::string> args;
};

class FractionsOnThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(FractionsOnThreads, TwoThreadsWriteWhatOneWrites) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "fractions");
    args.push_back("--threads");
    args.push_back("1");
    const auto one = runCalculatorProcess(args);
    args.back() = "2";
    const auto two = runCalculatorProcess(args);
    args.back() = "7";
    const auto seven = runCalculatorProcess(args);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(two.exitCode, 0) << two.err;
    ASSERT_EQ(seven.exitCode, 0) << seven.err;
    EXPECT_GT(one.out.size(), 1'000'000u);
    EXPECT_TRUE(one.out == two.out) << "two threads changed the text";
    EXPECT_TRUE(one.out == seven.out) << "seven threads changed the text";
}

// 0 to 14 by 5e-5: ceil(14.00005 / 5e-5) = 280001 rows, so many chunks on every thread.
INSTANTIATE_TEST_SUITE_P(
    Cases, FractionsOnThreads,
    ::testing::Values(
        ThreadCase{"Text", {"--pka", "2.15,7.2,12.35", "--range", "0", "14", "5e-5"}},
        ThreadCase{"Csv",
                   {"--pka", "2.15,7.2,12.35", "--range", "0", "14", "5e-5", "--format", "csv"}},
        ThreadCase{"Json", {"--pka", "4.76", "--range", "0", "14", "5e-5", "--format", "json"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fractions, ManyRowsOnTwoThreadsAreTheWindowsBlock) {
    const auto run = runCalculatorProcess({"fractions", "--pka", "1.5,3.2,5.1,7.4,9.9,12.6",
                                           "--range", "0", "14", "5e-5", "--threads", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out == windowOutcome({1.5, 3.2, 5.1, 7.4, 9.9, 12.6}, 0, 14, 5e-5).block);
}

TEST(Fractions, CsvAndJsonCarryTheValuesExactly) {
    // At pH = pKa a monoprotic acid is half in each form; at pKa + 1, 1/11 is protonated.
    const auto csv = runCalculatorProcess(
        {"fractions", "--pka", "4.76", "--range", "4.76", "5.76", "1", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_TRUE(csv.out.starts_with("pH,f0,f1\n4.76,")) << csv.out;

    const auto json = runCalculatorProcess(
        {"fractions", "--pka", "4.76", "--range", "4.76", "5.76", "1", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["pKa"], nlohmann::json::array({4.76}));
    EXPECT_EQ(document["columns"], nlohmann::json::array({"pH", "f0", "f1"}));
    const auto& rows = document["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].get<double>(), 4.76);
    EXPECT_NEAR(rows[0][1].get<double>(), 0.5, 1e-12);
    EXPECT_NEAR(rows[0][2].get<double>(), 0.5, 1e-12);
    EXPECT_EQ(rows[1][0].get<double>(), 4.76 + 1.0);
    EXPECT_NEAR(rows[1][1].get<double>(), 10.0 / 11.0, 1e-12);
    EXPECT_NEAR(rows[1][2].get<double>(), 1.0 / 11.0, 1e-12);

    // The same numbers, as the CSV's shortest round-trip texts read back.
    std::string expectedCsv = "pH,f0,f1\n";
    for (const auto& row : rows) {
        for (std::size_t j = 0; j < row.size(); ++j) {
            expectedCsv += (j ? "," : "") + row[j].dump();
        }
        expectedCsv += '\n';
    }
    EXPECT_EQ(csv.out, expectedCsv);
}

TEST(Fractions, NanValuesAreJsonNull) {
    // Infinite pKa values make every constant infinite and every fraction NaN (inf / inf).
    const auto run =
        runCalculatorProcess({"fractions", "--pka", "inf", "--ph", "7", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto document = nlohmann::json::parse(run.out);
    EXPECT_TRUE(document["pKa"][0].is_null());
    EXPECT_TRUE(document["rows"][0][2].is_null());
}

TEST(Fractions, AnOutputThatRefusesTheTextIsAFailure) {
    const auto run = testing::runCalculatorProcessInto(
        {"fractions", "--pka", "4.76", "--range", "0", "14", "0.001"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "file error: the results could not be written to the output\n");
}

} // namespace
} // namespace corvane
