// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane-calc buffer` run as a user runs it, against the closed forms written out here.

#include "calculator_process.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

// A monoprotic acid HA at C beside water (Kw = 1e-14), derived from C_B(h) of its charge
// balance: beta = ln 10 (h + Kw / h + C Ka h / (Ka + h)^2), nbar = h / (Ka + h).
double monoproticBeta(double pKa, double c, double pH) {
    const double h = std::pow(10.0, -pH);
    const double ka = std::pow(10.0, -pKa);
    return std::log(10.0) * (h + 1e-14 / h + c * ka * h / ((ka + h) * (ka + h)));
}
double monoproticNbar(double pKa, double pH) {
    const double h = std::pow(10.0, -pH);
    return h / (std::pow(10.0, -pKa) + h);
}

TEST(Buffer, FollowsTheClosedFormOfAMonoproticAcid) {
    // pH 2, 3, ..., 8 around acetic acid's pKa of 4.76, at 0.1 M.
    const auto run = runCalculatorProcess(
        {"buffer", "--acid", "4.76@0.1", "--range", "2", "8", "1", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["columns"], nlohmann::json::array({"pH", "beta", "nbar1"}));
    const auto& rows = document["rows"];
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double pH = 2.0 + static_cast<double>(k);
        EXPECT_NEAR(rows[k][0].get<double>(), pH, 1e-12);
        const double beta = monoproticBeta(4.76, 0.1, pH);
        EXPECT_NEAR(rows[k][1].get<double>(), beta, 1e-10 * beta) << "pH " << pH;
        EXPECT_NEAR(rows[k][2].get<double>(), monoproticNbar(4.76, pH), 1e-12) << "pH " << pH;
    }
}

TEST(Buffer, AtThePkaAndInWater) {
    // At pH = pKa: beta = ln 10 (1.738e-5 + 5.75e-10 + 0.1 / 4) = 0.0576046, nbar = 1/2.
    const auto atPka =
        runCalculatorProcess({"buffer", "--acid", "4.76@0.1", "--ph", "4.76", "--format", "csv"});
    ASSERT_EQ(atPka.exitCode, 0) << atPka.err;
    EXPECT_TRUE(atPka.out.starts_with("pH,beta,nbar1\n4.76,0.05760")) << atPka.out;

    // Water alone at pH 7: ln 10 x 2e-7 = 4.605e-7; the text form has no nbar column.
    const auto water = runCalculatorProcess({"buffer", "--ph", "7"});
    ASSERT_EQ(water.exitCode, 0) << water.err;
    EXPECT_EQ(water.out, "pH\tbeta (mol/L/pH)\n7.0000\t4.605e-07\n");
}

TEST(Buffer, TwoAcidsHaveAMeanProtonColumnEach) {
    // Phosphoric acid (0.01 M) and ammonium (0.01 M) at pH 7.2 = pKa2 of phosphoric acid:
    // H2PO4- and HPO4 2- share it evenly with H3PO4 and PO4 3- below 1e-4, so nbar1 = 1.5;
    // ammonium, 2.05 units below its pKa, has nbar2 = 1 / (1 + 10^-2.05) = 0.99117.
    const auto run = runCalculatorProcess({"buffer", "--acid", "2.15,7.2,12.35@0.01", "--acid",
                                           "9.25@0.01:+1", "--ph", "7.2", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto row = nlohmann::json::parse(run.out)["rows"][0];
    ASSERT_EQ(row.size(), 4u);
    EXPECT_NEAR(row[2].get<double>(), 1.5, 1e-4);
    EXPECT_NEAR(row[3].get<double>(), 1 / (1 + std::pow(10.0, -2.05)), 1e-5);
}

struct BufferRefusedCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string report;
};

class BufferRefusals : public ::testing::TestWithParam<BufferRefusedCase> {};

TEST_P(BufferRefusals, ReportOnTheErrorStream) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "buffer");
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(GetParam().report)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferRefusals,
    ::testing::Values(
        BufferRefusedCase{
            "ZeroStep", {"--acid", "4.76@0.1", "--range", "2", "8", "0"}, 1, "division by zero: "},
        BufferRefusedCase{
            "EmptyGrid", {"--acid", "4.76@0.1", "--range", "2", "8", "-1"}, 1, "empty grid: "},
        BufferRefusedCase{"NanPh", {"--acid", "4.76@0.1", "--ph", "nan"}, 1, "length error: "},
        BufferRefusedCase{"BadAcid",
                          {"--acid", "4.76@0", "--ph", "7"},
                          1,
                          "value error: the concentration of acid 1"},
        BufferRefusedCase{
            "NoGrid", {"--acid", "4.76@0.1"}, 2, "corvane-calc: buffer: give --ph or --range"},
        BufferRefusedCase{"NoDaviesHere",
                          {"--acid", "4.76@0.1", "--ph", "7", "--davies"},
                          2,
                          "The following argument was not expected: --davies"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
