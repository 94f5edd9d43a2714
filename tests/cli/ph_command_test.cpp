// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane-calc ph` run as a user runs it, against textbook values derived by hand.

#include "calculator_process.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

nlohmann::json phDocument(std::vector<std::string> args) {
    args.insert(args.begin(), "ph");
    args.insert(args.end(), {"--format", "json"});
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return nlohmann::json::parse(run.out);
}

struct TextbookCase {
    const char* name;
    std::vector<std::string> args;
    double pH;
    double tolerance; // of the derivation's approximations, see each case
};

class PhOfSolutions : public ::testing::TestWithParam<TextbookCase> {};

TEST_P(PhOfSolutions, MatchTheTextbook) {
    const auto document = phDocument(GetParam().args);
    EXPECT_NEAR(document["pH"].get<double>(), GetParam().pH, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhOfSolutions,
    ::testing::Values(
        // Pure water: [H+] = [OH-] = 10^(-pKw/2).
        TextbookCase{"Water", {}, 7.0, 1e-12},
        TextbookCase{"WaterAtPkw13_6", {"--pkw", "13.6"}, 6.8, 1e-12},
        // 1e-8 M HCl: h^2 - C h - Kw = 0, h = (1e-8 + sqrt(1e-16 + 4e-14)) / 2 = 1.0512e-7.
        TextbookCase{"DiluteHcl", {"--strong-acid", "1e-8"}, 6.978294313542888, 1e-9},
        // 0.1 M acetic acid, Ka = 10^-4.76: h^2 + Ka h - Ka C = 0 (water's 1e-12 share is
        // below the tolerance), h = 1.30960e-3.
        TextbookCase{"AceticAcid", {"--acid", "4.76@0.1"}, 2.882862537409523, 1e-8},
        // 0.1 M H3PO4: the first step alone, h^2 + Ka1 h - Ka1 C = 0 with Ka1 = 10^-2.15 gives
        // 1.6326; the second step adds Ka2 = 6.3e-8 mol/L, a shift of 1e-6 in pH. Textbook 1.63.
        TextbookCase{"PhosphoricAcid", {"--acid", "2.15,7.2,12.35@0.1"}, 1.6326078, 1e-5},
        // 0.05 M sodium acetate: [OH-] = sqrt(Kw / Ka * C) = 5.364e-6, pH 8.7295 (the neglected
        // [OH-] / C is 1e-4 of C). Textbook 8.73.
        TextbookCase{
            "SodiumAcetate", {"--acid", "4.76@0.05", "--strong-base", "0.05"}, 8.7295, 5e-4},
        // 0.1 M glycine, H2Gly+ with one equivalent of base (the zwitterion, no counter-ion):
        // h = sqrt(K1 (K2 C + Kw) / (K1 + C)) = 10^-5.9796. Textbook 5.98.
        TextbookCase{"Glycine", {"--acid", "2.34,9.60@0.1:+1:1"}, 5.97962, 1e-4},
        // The same from the library's substance.
        TextbookCase{"GlycineByName", {"--acid", "glycine-zwitterion@0.1"}, 5.97962, 1e-4},
        // H2Gly+ with no equivalents is glycine hydrochloride: its chloride balances the
        // cation, and the first proton alone (K1 = 10^-2.34 = 4.571e-3) gives
        // h = (-K1 + sqrt(K1^2 + 4 K1 C)) / 2 = 0.019214, pH 1.7164.
        TextbookCase{"GlycineHydrochloride", {"--acid", "2.34,9.60@0.1:+1"}, 1.7164, 1e-3},
        // Sodium acetate as acetic acid with one equivalent of base, 0.05 M: as above, 8.7295.
        TextbookCase{"SodiumAcetateByEquivalents", {"--acid", "4.76@0.05:0:1"}, 8.7295, 5e-4},
        // 0.1 M Na2HPO4 by name: h = sqrt(K2 (K3 C + Kw) / (K2 + C)) with K2 = 10^-7.2,
        // K3 = 10^-12.35: 1.9e-10 ... (K3 C = 4.467e-14, + Kw = 5.467e-14; x K2 = 3.449e-21;
        // / (0.1 + 6.3e-8) = 3.449e-20; sqrt = 1.857e-10), pH 9.731.
        TextbookCase{
            "DisodiumPhosphateByName", {"--acid", "disodium-hydrogen-phosphate@0.1"}, 9.731, 1e-3},
        // Equal acetic acid and acetate: pH = pKa, moved by [H+] = 1.7e-5 against 0.05 M,
        // i.e. by log10((0.05 + 1.7e-5) / (0.05 - 1.7e-5)) = 3e-4.
        TextbookCase{"AcetateBuffer", {"--acid", "4.76@0.1", "--base", "0.05"}, 4.76, 5e-4},
        // Davies, 0.05 M sodium acetate: I = 0.05, log g1 = -0.509 (sqrt I / (1 + sqrt I) - 0.3 I)
        // = -0.08538; [OH-] as ideal (the neutral HA has g = 1), so -log a(OH-) = 5.2705 +
        // 0.0854 and pH = 14 - 5.3559 = 8.6441.
        TextbookCase{"SodiumAcetateDavies",
                     {"--acid", "4.76@0.05", "--strong-base", "0.05", "--davies"},
                     8.6441,
                     5e-4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhReport, ListsEverySpeciesWithItsChargeAndConcentration) {
    // Glycine (H2Gly+ with one equivalent of base) at 0.1 M: species of 0, 1, 2 protons carry -1,
    // 0, +1. At its pH of 5.9796, f2 / f1 = h / K1 = 10^(2.34 - 5.9796) = 2.291e-4 and f0 / f1 = K2
    // / h = 10^(5.9796 - 9.60) = 2.393e-4: nearly all is the zwitterion, the rest split 1.0446 : 1.
    const auto document = phDocument({"--acid", "2.34,9.60@0.1:+1:1"});
    ASSERT_EQ(document["acids"].size(), 1u);
    const auto& glycine = document["acids"][0];
    EXPECT_EQ(glycine["charge"], 1);
    const auto& species = glycine["species"];
    ASSERT_EQ(species.size(), 3u);
    double total = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(species[k]["protons"], k);
        EXPECT_EQ(species[k]["charge"], static_cast<int>(k) - 1);
        EXPECT_NEAR(species[k]["concentration"].get<double>(),
                    0.1 * species[k]["fraction"].get<double>(), 1e-15);
        total += species[k]["fraction"].get<double>();
    }
    EXPECT_NEAR(total, 1.0, 1e-14);
    EXPECT_NEAR(species[1]["fraction"].get<double>(), 1 / (1 + 2.291e-4 + 2.393e-4), 1e-6);
    EXPECT_NEAR(species[0]["fraction"].get<double>() / species[2]["fraction"].get<double>(), 1.0446,
                2e-3);
    EXPECT_EQ(document["activities"], "ideal");
}

TEST(PhReport, ReportsEveryAcidInTheOrderGiven) {
    const auto document = phDocument({"--acid", "2.15,7.2,12.35@0.01", "--acid", "4.76@0.02"});
    ASSERT_EQ(document["acids"].size(), 2u);
    EXPECT_EQ(document["acids"][0]["species"].size(), 4u);
    EXPECT_EQ(document["acids"][1]["species"].size(), 2u);
    EXPECT_EQ(document["acids"][1]["concentration"], 0.02);
}

TEST(PhReport, TextAndCsvForms) {
    const auto text = runCalculatorProcess({"ph", "--acid", "4.76@0.1"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // 2.882862... to four decimals; the acid's two species follow the summary.
    EXPECT_TRUE(text.out.starts_with("pH              2.8829\n")) << text.out;
    EXPECT_NE(text.out.find("acid 1  pKa 4.76  charge 0  0.1 mol/L\n"), std::string::npos);

    const auto csv = runCalculatorProcess({"ph", "--acid", "4.76@0.1", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_TRUE(csv.out.starts_with("pH,ionic_strength,acid,protons,charge,concentration,fraction\n"
                                    "2.88286"))
        << csv.out;
    EXPECT_NE(csv.out.find(",1,0,-1,"), std::string::npos);
    EXPECT_NE(csv.out.find(",1,1,0,"), std::string::npos);
}

struct PhRefusedCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string report; // the start of the standard error text
};

class PhRefusals : public ::testing::TestWithParam<PhRefusedCase> {};

TEST_P(PhRefusals, ReportOnTheErrorStream) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "ph");
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(GetParam().report)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhRefusals,
    ::testing::Values(
        PhRefusedCase{"NegativeConcentration",
                      {"--acid", "4.76@-0.1"},
                      1,
                      "value error: the concentration of acid 1"},
        PhRefusedCase{"ZeroConcentrationOfTheSecondAcid",
                      {"--acid", "4.76@0.1", "--acid", "9.2@0"},
                      1,
                      "value error: the concentration of acid 2"},
        PhRefusedCase{
            "ChargeOutOfRange", {"--acid", "4.76@0.1:+7"}, 1, "value error: the charge of acid 1"},
        PhRefusedCase{"NanPkw", {"--pkw", "nan"}, 1, "value error: pKw"},
        PhRefusedCase{"NegativeStrongBase",
                      {"--strong-base", "-1"},
                      1,
                      "value error: the strong base concentration"},
        PhRefusedCase{"NoConcentration",
                      {"--acid", "4.76"},
                      2,
                      "corvane-calc: --acid: \"4.76\" has no concentration"},
        PhRefusedCase{"ChargeNotWhole",
                      {"--acid", "4.76@0.1:+1.5"},
                      2,
                      "corvane-calc: --acid: \"4.76@0.1:+1.5\" has a charge that is not a whole"},
        PhRefusedCase{"TwoSigns",
                      {"--acid", "4.76@0.1:+-1"},
                      2,
                      "corvane-calc: --acid: \"4.76@0.1:+-1\" has a charge that is not a whole"},
        PhRefusedCase{"ConcentrationNotANumber",
                      {"--acid", "4.76@lots"},
                      2,
                      "corvane-calc: --acid: could not convert text to a number: \"lots\""},
        PhRefusedCase{"BaseNotANumber",
                      {"--base", "0.1M"},
                      2,
                      "corvane-calc: --strong-base: could not convert text to a number"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
