// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane-calc logc` run as a user runs it, against hand calculations written out here.

#include "calculator_process.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

// 0.1 M acetic acid: at pH 4.76 = pKa acetate and acetic acid are 0.05 M each (log -1.30103);
// its own pH solves h^2 + Ka h - Ka C = 0 (water's ions are 1e-11 of [H+] there), and the
// proton condition [H+] = [OAc-] holds at it; the one system point is (4.76, log 0.1 = -1).
TEST(Logc, AceticAcidAgainstItsHandCalculation) {
    const auto run = runCalculatorProcess(
        {"logc", "--acid", "acetic@0.1", "--range", "4.76", "4.76", "1", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["columns"],
              nlohmann::json::array({"pH", "H+", "OH-", "acid1:A-", "acid1:HA"}));
    ASSERT_EQ(document["rows"].size(), 1u);
    const auto& row = document["rows"][0];
    EXPECT_NEAR(row[1].get<double>(), -4.76, 1e-12);
    EXPECT_NEAR(row[2].get<double>(), -9.24, 1e-12);
    EXPECT_NEAR(row[3].get<double>(), -1.30103, 1e-5);
    EXPECT_NEAR(row[4].get<double>(), -1.30103, 1e-5);

    const double ka = std::pow(10.0, -4.76);
    const double h = (-ka + std::sqrt(ka * ka + 4 * ka * 0.1)) / 2;
    const auto& solution = document["solution"];
    EXPECT_NEAR(solution[0].get<double>(), -std::log10(h), 1e-7);
    EXPECT_NEAR(solution[1].get<double>(), std::log10(h), 1e-7);
    EXPECT_NEAR(solution[3].get<double>(), std::log10(h), 1e-7);

    ASSERT_EQ(document["systemPoints"].size(), 1u);
    const auto& point = document["systemPoints"][0];
    EXPECT_EQ(point["acid"], 1);
    EXPECT_EQ(point["pKa"], 1);
    EXPECT_EQ(point["pH"].get<double>(), 4.76);
    EXPECT_EQ(point["logC"].get<double>(), -1.0);
}

// Without --ph or --range the grid is 0 to 14 by 0.1: 141 rows. The text form reads
// phosphoric acid's pKa2 crossing (pH 7.2: both -1.3010, see the chemistry tests) and lists
// the three system points.
TEST(Logc, TextFormCoversWatersPhScale) {
    const auto run = runCalculatorProcess({"logc", "--acid", "2.15,7.2,12.35@0.1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "pH\tlog[H+]\tlog[OH-]\tlog[acid1:A3-]\tlog[acid1:HA2-]\tlog[acid1:H2A-]\t"
                    "log[acid1:H3A]");
    int rows = 0;
    std::string at72;
    while (std::getline(lines, line) && !line.empty()) {
        ++rows;
        if (line.starts_with("7.2000\t")) {
            at72 = line;
        }
    }
    EXPECT_EQ(rows, 141);
    EXPECT_EQ(at72, "7.2000\t-7.2000\t-6.8000\t-6.4510\t-1.3010\t-1.3010\t-6.3510");
    EXPECT_NE(run.out.find("  1     pKa1  2.1500   -1.0000\n"
                           "  1     pKa2  7.2000   -1.0000\n"
                           "  1     pKa3  12.3500  -1.0000\n"),
              std::string::npos)
        << run.out;
}

// pKa 140 and 150 at 1e-20 M, pH 0: A2- is 10^-290 of 1e-20 M, below the smallest double;
// each form leaves it out in its own way and none prints an infinity or a NaN.
TEST(Logc, LeavesOutWhatUnderflowsInEveryFormat) {
    const std::vector<std::string> args{"logc", "--acid", "140,150@1e-20", "--ph", "0", "--format"};
    std::vector<std::string> csvArgs = args;
    csvArgs.push_back("csv");
    const auto csv = runCalculatorProcess(csvArgs);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_NE(csv.out.find("\ncurve,0.0,0.0,-14.0,,-160.0,-20.0,,,\n"), std::string::npos)
        << csv.out;

    std::vector<std::string> jsonArgs = args;
    jsonArgs.push_back("json");
    const auto json = runCalculatorProcess(jsonArgs);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(nlohmann::json::parse(json.out)["rows"][0][3].is_null());

    std::vector<std::string> textArgs = args;
    textArgs.push_back("text");
    const auto text = runCalculatorProcess(textArgs);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("\n0.0000\t0.0000\t-14.0000\t<-307.6\t-160.0000\t-20.0000\n"),
              std::string::npos)
        << text.out;

    for (const std::string* out : {&csv.out, &json.out, &text.out}) {
        EXPECT_EQ(out->find("inf"), std::string::npos) << *out;
        EXPECT_EQ(out->find("nan"), std::string::npos) << *out;
    }
}

// CSV: the curve, then the solution at its pH, then the system points in columns of their
// own, told apart by the first column.
TEST(Logc, CsvRowsAreToldApartByKind) {
    const auto run = runCalculatorProcess({"logc", "--acid", "4.76@0.1", "--strong-base", "0.05",
                                           "--range", "0", "14", "7", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> kinds;
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "kind,pH,H+,OH-,acid1:A-,acid1:HA,acid,pka,log_c");
    std::string solution;
    while (std::getline(lines, line)) {
        kinds.push_back(line.substr(0, line.find(',')));
        if (kinds.back() == "solution") {
            solution = line;
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"curve", "curve", "curve", "solution", "system"}));
    EXPECT_TRUE(run.out.ends_with("\nsystem,4.76,,,,,1,1,-1.0\n")) << run.out;
    // Half neutralised acetic acid is a buffer at pH = pKa (to 1e-3: [H+] is 2e-4 of 0.05 M).
    EXPECT_NEAR(std::stod(solution.substr(solution.find(',') + 1)), 4.76, 1e-3);
}

struct LogcRefusedCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string report;
};

class LogcRefusals : public ::testing::TestWithParam<LogcRefusedCase> {};

TEST_P(LogcRefusals, ReportOnTheErrorStream) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "logc");
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(GetParam().report)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogcRefusals,
    ::testing::Values(
        LogcRefusedCase{
            "EmptyGrid", {"--acid", "4.76@0.1", "--range", "2", "8", "-1"}, 1, "empty grid: "},
        LogcRefusedCase{"BadAcid",
                        {"--acid", "4.76@0", "--ph", "7"},
                        1,
                        "value error: the concentration of acid 1"},
        LogcRefusedCase{"UnreadableRange",
                        {"--acid", "4.76@0.1", "--range", "0", "x", "1"},
                        2,
                        "corvane-calc: --range"},
        LogcRefusedCase{"PhAndRange",
                        {"--acid", "4.76@0.1", "--ph", "7", "--range", "0", "14", "1"},
                        2,
                        "--ph excludes --range"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
