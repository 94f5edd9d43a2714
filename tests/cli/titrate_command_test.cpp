// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane-calc titrate` run as a user runs it: curves and equivalence points against hand
// derivations.

#include "calculator_process.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::runCalculatorProcess;

nlohmann::json titrationDocument(std::vector<std::string> args) {
    args.insert(args.begin(), "titrate");
    args.insert(args.end(), {"--format", "json"});
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return nlohmann::json::parse(run.out.empty() ? "{}" : run.out);
}

struct ExpectedPoint {
    double volume;
    double pH;
    double pHTolerance;
};

struct TitrationCase {
    const char* name;
    std::vector<std::string> args;
    double startPh;
    double startTolerance; // of the derivation's approximations
    std::vector<ExpectedPoint> equivalence;
    std::vector<ExpectedPoint> halfEquivalence;
};

class Titrations : public ::testing::TestWithParam<TitrationCase> {};

TEST_P(Titrations, StartAndEquivalencePointsMatchHandDerivations) {
    const TitrationCase& c = GetParam();
    const auto document = titrationDocument(c.args);
    ASSERT_FALSE(document["curve"].empty());
    EXPECT_EQ(document["curve"][0]["volume"], 0.0);
    EXPECT_NEAR(document["curve"][0]["pH"].get<double>(), c.startPh, c.startTolerance);

    const auto check = [](const nlohmann::json& all, const std::vector<ExpectedPoint>& expected,
                          const char* what) {
        // Inflection points stand beside the stoichiometric ones; these cases count the latter.
        nlohmann::json found = nlohmann::json::array();
        for (const auto& point : all) {
            if (point["kind"] != "inflection") {
                found.push_back(point);
            }
        }
        ASSERT_EQ(found.size(), expected.size()) << what;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(found[i]["volume"].get<double>(), expected[i].volume, 1e-9) << what << i;
            EXPECT_NEAR(found[i]["pH"].get<double>(), expected[i].pH, expected[i].pHTolerance)
                << what << i;
        }
    };
    check(document["equivalence"], c.equivalence, "equivalence ");
    check(document["halfEquivalence"], c.halfEquivalence, "half-equivalence ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Titrations,
    ::testing::Values(
        // 25 mL of 0.1 M acetic acid with 0.1 M NaOH: V_eq = 1 x 0.1 x 25 / 0.1 = 25 mL, where
        // the flask holds 0.05 M acetate, pH 8.7295 (see the ph tests); half-way, 12.5 mL,
        // pH = pKa + log10((C + h) / (C - h)) with C = 1.25 / 37.5 M and h = 1.74e-5: 4.7605.
        // At the start, 0.1 M acetic acid: 2.8829.
        TitrationCase{"AceticAcidWithBase",
                      {"--acid", "4.76@0.1", "--volume", "25", "--titrant", "base@0.1", "--to",
                       "50", "--points", "501"},
                      2.882863,
                      1e-6,
                      {{25, 8.7295, 5e-4}},
                      {{12.5, 4.7605, 2e-4}}},
        // 25 mL of 0.1 M HCl with 0.1 M NaOH: neutral at 25 mL, pH 7 exactly; it starts at
        // h = (0.1 + sqrt(0.01 + 4e-14)) / 2, pH 1.0000. No weak acid, no half-way point.
        TitrationCase{
            "StrongAcidWithBase",
            {"--strong-acid", "0.1", "--volume", "25", "--titrant", "base@0.1", "--to", "50"},
            1.0,
            1e-9,
            {{25, 7.0, 1e-9}},
            {}},
        // 25 mL of 0.1 M ammonia (NH4+ with pKa 9.25 and one equivalent of base) with
        // 0.1 M HCl: at 25 mL, 0.05 M NH4+, h = sqrt(10^-9.25 x 0.05), pH 5.2755; at 12.5 mL,
        // pH = pKa + log10((C - [OH-]) / (C + [OH-])) with [OH-] = 1.78e-5, C = 1/30 M: 9.2495.
        // At the start x^2 / (C - x) = Kb = 10^-4.75 gives [OH-] = 1.32455e-3, pH 11.1221.
        TitrationCase{"AmmoniaWithAcid",
                      {"--acid", "9.25@0.1:+1:1", "--volume", "25", "--titrant", "acid@0.1", "--to",
                       "50", "--step", "0.1"},
                      11.122104,
                      1e-6,
                      {{25, 5.2755, 5e-4}},
                      {{12.5, 9.2495, 2e-4}}},
        // Disodium phosphate (H3PO4 plus two equivalents of base, 0.1 M) with 0.1 M HCl. At the
        // start, the ampholyte HPO4 2-: h = sqrt(K2 (K3 C + Kw) / (K2 + C)), pH 9.7311 (the
        // formula neglects PO4 3- and OH- against C, worth 2e-4). The
        // sample takes back one proton by 25 mL (0.05 M H2PO4-, by the same formula with K1
        // and K2: 4.7038, the formula's neglect of h worth 2e-4) and a second by 50 mL (H3PO4
        // at 1/30 M, h^2 + K1 h - K1 C = 0: 1.9128). Half-way, 12.5 mL: HPO4 2- / H2PO4- at
        // pH = pKa2 = 7.2 (h and [OH-] 1e-7 against 1/30 M); 37.5 mL: H2PO4- / H3PO4 at 0.02 M
        // each, h^2 + (Cb + K1) h - K1 Ca = 0: 2.3482 (HPO4 2-, K2 / h = 1.4e-5 of it, left out).
        TitrationCase{"DisodiumPhosphateWithAcid",
                      {"--acid", "2.15,7.2,12.35@0.1", "--base", "0.2", "--volume", "25",
                       "--titrant", "acid@0.1", "--to", "50", "--points", "501"},
                      9.7311,
                      5e-4,
                      {{25, 4.7038, 5e-4}, {50, 1.912768, 1e-5}},
                      {{12.5, 7.2, 1e-4}, {37.5, 2.348177, 5e-5}}},
        // Titrants that are solutions. 25 mL of 0.1 M HCl with 0.1 M ammonia (a library
        // substance, NH4+ with one equivalent of base and so no counter-ion, as --acid reads
        // it): used up at 25 mL, where the flask is 0.05 M NH4Cl, pH 5.2755 as above; no
        // half-way point of the sample's.
        TitrationCase{
            "HydrochloricAcidWithAmmonia",
            {"--strong-acid", "0.1", "--volume", "25", "--titrant", "ammonia@0.1", "--to", "50"},
            1.0,
            1e-9,
            {{25, 5.2755, 5e-4}},
            {}},
        // 0.1 M acetic acid with 0.1 M ammonia, typed as NH4+ with one equivalent of base:
        // ammonium acetate at 25 mL, pH
        // (4.76 + 9.25) / 2 = 7.005; half-way an acetate buffer, pH 4.76 (+ 5e-4 from h
        // against 1/30 M).
        TitrationCase{
            "AceticAcidWithAmmonia",
            {"--acid", "acetic@0.1", "--volume", "25", "--titrant", "9.25@0.1:+1:1", "--to", "50"},
            2.882863,
            1e-6,
            {{25, 7.005, 5e-3}},
            {{12.5, 4.7605, 1e-3}}},
        // 25 mL 0.05 M Na2CO3 as the sample with 0.1 M HCl: HCO3- at 12.5 mL (pH 8.339, see the
        // chemistry tests), H2CO3 at 25 mL (pH 3.977). Its start: CO3 2- at 0.05 M,
        // x^2 / (C - x) = Kb = 10^-3.67 = 2.138e-4 gives [OH-] = 3.1644e-3, pH 11.5003 (the
        // second hydrolysis, Kb2 = 10^-7.65, left out).
        TitrationCase{"SodiumCarbonateWithAcid",
                      {"--acid", "carbonic@0.05", "--base", "0.1", "--volume", "25", "--titrant",
                       "acid@0.1", "--to", "30"},
                      11.5003,
                      2e-4,
                      {{12.5, 8.339, 5e-3}, {25, 3.977, 5e-3}},
                      {{6.25, 10.33, 0.05}, {18.75, 6.35, 0.05}}},
        // And sodium carbonate as the titrant, two words of one solution, into 25 mL 0.1 M
        // HCl: CO3 2- takes two protons each, so 0.05 M of it neutralises the acid at 25 mL,
        // where the flask holds 0.025 M H2CO3 (pH 3.977 as above).
        TitrationCase{"HydrochloricAcidWithSodiumCarbonate",
                      {"--strong-acid", "0.1", "--volume", "25", "--titrant", "carbonic@0.05",
                       "--titrant", "base@0.1", "--to", "30"},
                      1.0,
                      1e-9,
                      {{25, 3.977, 5e-3}},
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitrationReport, NamesATitrantSolutionInJson) {
    const auto document =
        titrationDocument({"--acid", "4.76@0.1", "--volume", "25", "--titrant", "ammonia@0.1",
                           "--titrant", "base@0.01", "--to", "50", "--points", "3"});
    EXPECT_EQ(document["titrant"], "solution");
    EXPECT_FALSE(document.contains("titrantConcentration"));
    const auto& titrant = document["titrantSolution"];
    ASSERT_EQ(titrant["acids"].size(), 1u);
    EXPECT_EQ(titrant["acids"][0]["pKa"], nlohmann::json::array({9.25}));
    EXPECT_EQ(titrant["acids"][0]["charge"], 1);
    EXPECT_EQ(titrant["acids"][0]["concentration"], 0.1);
    EXPECT_EQ(titrant["strongBase"], 0.01);
    EXPECT_EQ(titrant["strongAcid"], 0.0);

    const auto strong = titrationDocument(
        {"--acid", "4.76@0.1", "--volume", "25", "--titrant", "base@0.1", "--to", "50"});
    EXPECT_EQ(strong["titrant"], "base");
    EXPECT_EQ(strong["titrantConcentration"], 0.1);
}

TEST(TitrationOfAMixture, LabelsStoichiometricAndInflectionPoints) {
    // 25 mL holding 0.1 M each of two acids, pKa 3 and 8, with 0.1 M NaOH: the first is used up
    // at 25 mL and the second at 50 mL (stoichiometry), and the curve jumps at both, a little
    // before (the steepest point of a weak acid's titration precedes its equivalence point);
    // half-way to each, the acid is half neutralised: pH = pKa, 8 within the share of the
    // first still protonated (1e-5) and of water.
    const auto document =
        titrationDocument({"--acid", "3@0.1", "--acid", "8@0.1", "--volume", "25", "--titrant",
                           "base@0.1", "--to", "60", "--step", "0.1"});
    EXPECT_EQ(document["curve"].size(), 601u); // 0, 0.1, ..., 60
    const auto& points = document["equivalence"];
    ASSERT_EQ(points.size(), 4u) << points.dump();
    const char* const kinds[] = {"stoichiometric", "inflection", "inflection", "stoichiometric"};
    const double volumes[] = {25, 25, 50, 50};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i]["kind"], kinds[i]) << points.dump();
        EXPECT_NEAR(points[i]["volume"].get<double>(), volumes[i], 0.01) << points.dump();
    }
    EXPECT_EQ(points[0]["protons"], 1);
    EXPECT_FALSE(points[1].contains("protons"));
    ASSERT_EQ(document["halfEquivalence"].size(), 2u);
    EXPECT_NEAR(document["halfEquivalence"][1]["pH"].get<double>(), 8.0, 0.01);
}

TEST(TitrationReport, TextAndCsvForms) {
    const std::vector<std::string> args{"titrate", "--acid",    "4.76@0.1", "--volume",
                                        "25",      "--titrant", "base@0.1", "--to",
                                        "50",      "--points",  "3"};
    const auto text = runCalculatorProcess(args);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Volumes 0, 25 and 50 mL; the equivalence and half-way points follow the curve.
    EXPECT_TRUE(text.out.starts_with("V (mL)   pH       dpH/dV (1/mL)\n"
                                     "0.0000   2.8829   "))
        << text.out;
    EXPECT_NE(text.out.find("\nequivalence points\n  V (mL)     pH      kind            protons\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  25.000000  8.7295  stoichiometric  1\n"), std::string::npos)
        << text.out;
    // The inflection row has no protons: no padding is left at its end, or on any line.
    EXPECT_EQ(text.out.find(" \n"), std::string::npos) << text.out;

    std::vector<std::string> csvArgs = args;
    csvArgs.insert(csvArgs.end(), {"--format", "csv"});
    const auto csv = runCalculatorProcess(csvArgs);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_TRUE(csv.out.starts_with("kind,volume,pH,slope,protons\ncurve,0.0,2.88286")) << csv.out;
    EXPECT_NE(csv.out.find("\nstoichiometric,25.0,8.729"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\ninflection,24.99999"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\nhalf-equivalence,12.5,4.760"), std::string::npos) << csv.out;
}

struct TitrateRefusedCase {
    const char* name;
    std::vector<std::string> args; // after the sample and --volume 25
    int exitCode;
    std::string report;
};

class TitrationRefusals : public ::testing::TestWithParam<TitrateRefusedCase> {};

TEST_P(TitrationRefusals, ReportOnTheErrorStream) {
    std::vector<std::string> args{"titrate", "--acid", "4.76@0.1"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto run = runCalculatorProcess(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(GetParam().report)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitrationRefusals,
    ::testing::Values(
        TitrateRefusedCase{"ZeroSampleVolume",
                           {"--volume", "0", "--titrant", "base@0.1", "--to", "50"},
                           1,
                           "value error: "},
        TitrateRefusedCase{"TitrantOfNoConcentration",
                           {"--volume", "25", "--titrant", "base@0", "--to", "50"},
                           1,
                           "value error: "},
        TitrateRefusedCase{
            "OnePoint",
            {"--volume", "25", "--titrant", "base@0.1", "--to", "50", "--points", "1"},
            1,
            "value error: a volume grid needs at least two points"},
        TitrateRefusedCase{"NegativeFinalVolume",
                           {"--volume", "25", "--titrant", "base@0.1", "--to", "-5"},
                           1,
                           "value error: the final volume"},
        TitrateRefusedCase{"UnknownTitrant",
                           {"--volume", "25", "--titrant", "water@1", "--to", "50"},
                           2,
                           "corvane-calc: --titrant: the library has no acid called \"water\""},
        TitrateRefusedCase{"UnreadableTitrant",
                           {"--volume", "25", "--titrant", "base@x", "--to", "50"},
                           2,
                           "corvane-calc: --titrant: could not convert"},
        // Acetic acid added to acetic acid: no jump to draw.
        TitrateRefusedCase{"TitrantThatCannotTitrate",
                           {"--volume", "25", "--titrant", "acetic@0.1", "--to", "50"},
                           1,
                           "value error: the titrant cannot titrate this sample"},
        TitrateRefusedCase{
            "PointsNotWhole",
            {"--volume", "25", "--titrant", "base@0.1", "--to", "50", "--points", "1e3"},
            2,
            "corvane-calc: --points: \"1e3\" is not a whole number"},
        TitrateRefusedCase{"NegativePoints",
                           {"--volume", "25", "--titrant", "base@0.1", "--to", "50", "--points=-5"},
                           2,
                           "corvane-calc: --points: \"-5\" is not a whole number"},
        TitrateRefusedCase{"PointsAndStep",
                           {"--volume", "25", "--titrant", "base@0.1", "--to", "50", "--points",
                            "5", "--step", "1"},
                           2,
                           "--points excludes --step"},
        TitrateRefusedCase{
            "NoFinalVolume", {"--volume", "25", "--titrant", "base@0.1"}, 2, "--to"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
