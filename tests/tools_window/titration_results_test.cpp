// SPDX-License-Identifier: GPL-3.0-or-later
// The titration window's numbers without the window: the CSV table's text, and a small
// acetic acid titration against hand-derived values.

#include "form/titration_results.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

SampleComponent component(std::string name, std::vector<double> pks) {
    SampleComponent c;
    c.name = std::move(name);
    c.acid.pks = std::move(pks);
    c.acid.concentration = 0.1;
    return c;
}

TEST(CurveCsv, WritesHeaderAndRowsInShortestRoundTripTexts) {
    TitrationResults results;
    results.request.sample.components = {component("acetic", {4.76})};
    results.curve = {
        {{0.0, 2.5, 0.125}, {{0.25, 0.75}}},
        {{12.5, 4.76, 1e-05}, {{0.5, 0.5}}},
        // 0.1 + 0.2 needs all 17 digits to read back as itself.
        {{25.0, 0.1 + 0.2, -1.5}, {{1.0, 0.0}}},
    };
    // Shortest texts keep one digit after the point (0.0, 25.0) and switch to the exponent
    // form below 1e-4 (1e-05).
    // Acetic acid (charge 0, one proton) is HA and A-.
    EXPECT_EQ(curveCsv(results), "V (mL),pH,dpH/dV,acetic A-,acetic HA\n"
                                 "0.0,2.5,0.125,0.25,0.75\n"
                                 "12.5,4.76,1e-05,0.5,0.5\n"
                                 "25.0,0.30000000000000004,-1.5,1.0,0.0\n");
}

TEST(CurveCsv, NamesEveryComponentsSpecies) {
    TitrationResults results;
    results.request.sample.components = {component("", {2.15, 7.20, 12.35}),
                                         component("acetic", {4.76})};
    results.curve = {{{1.0, 2.0, 3.0}, {{0.1, 0.2, 0.3, 0.4}, {0.5, 0.5}}}};
    EXPECT_EQ(curveCsv(results), "V (mL),pH,dpH/dV,acid 1 A3-,acid 1 HA2-,acid 1 H2A-,acid 1 H3A,"
                                 "acetic A-,acetic HA\n"
                                 "1.0,2.0,3.0,0.1,0.2,0.3,0.4,0.5,0.5\n");
}

TEST(CurveCsv, HasOnlyAHeaderForNoRows) {
    TitrationResults results;
    results.request.sample.components = {component("phosphoric", {2.15, 7.20, 12.35})};
    EXPECT_EQ(curveCsv(results),
              "V (mL),pH,dpH/dV,phosphoric A3-,phosphoric HA2-,phosphoric H2A-,phosphoric H3A\n");
}

// 25 mL of 0.1 M acetic acid (pKa 4.76) and 0.1 M NaOH, three points: 0, 25 and 50 mL.
class AceticTitration : public ::testing::Test {
protected:
    AceticTitration() {
        request.sample.components = {component("acetic", {4.76})};
        request.setup.sample = sampleSolution(request.sample);
        request.setup.sampleVolume = 25;
        request.setup.titrantConcentration = 0.1;
        request.finalVolume = 50;
        request.points = 3;
    }
    TitrationRequest request;
};

TEST_F(AceticTitration, MatchesTheTextbookApproximations) {
    const TitrationResults results = computeTitration(request);
    ASSERT_EQ(results.curve.size(), 3u);
    EXPECT_EQ(results.curve[0].point.volume, 0.0);
    EXPECT_EQ(results.curve[1].point.volume, 25.0);
    EXPECT_EQ(results.curve[2].point.volume, 50.0);

    // Ka = 10^-4.76 = 1.7378e-5.
    // 0 mL: h^2 + Ka h - Ka C = 0, h = (-Ka + sqrt(Ka^2 + 4 Ka C)) / 2 = 1.3096e-3, pH 2.8829.
    // 25 mL: 0.05 M acetate, Kb = 1e-14 / Ka = 5.754e-10, [OH-] = sqrt(Kb 0.05) = 5.364e-6,
    //        pOH 5.2705, pH 8.7295.
    // 50 mL: excess base (5.0 - 2.5) mmol in 75 mL = 0.03333 M, pOH 1.4771, pH 12.5229.
    EXPECT_NEAR(results.sample.pH, 2.8829, 0.002);
    EXPECT_NEAR(results.curve[0].point.pH, 2.8829, 0.002);
    EXPECT_NEAR(results.curve[1].point.pH, 8.7295, 0.002);
    EXPECT_NEAR(results.curve[2].point.pH, 12.5229, 0.002);

    // Fractions at 0 mL: f0 = Ka / (Ka + h) = 1.7378e-5 / 1.32697e-3 = 0.013096.
    ASSERT_EQ(results.curve[0].fractions.size(), 1u);
    ASSERT_EQ(results.curve[0].fractions[0].size(), 2u);
    EXPECT_NEAR(results.curve[0].fractions[0][0], 0.013096, 2e-5);
    EXPECT_NEAR(results.curve[0].fractions[0][1], 1 - 0.013096, 2e-5);

    // One stoichiometric point, at 1 x 0.1 x 25 / 0.1 = 25 mL, and the curve's inflection
    // just before it.
    const std::vector<EquivalencePoint>& points = results.equivalences.equivalence;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].kind, EquivalenceKind::Inflection);
    EXPECT_NEAR(points[0].volume, 25.0, 1e-3);
    EXPECT_EQ(points[1].kind, EquivalenceKind::Stoichiometric);
    EXPECT_NEAR(points[1].volume, 25.0, 1e-9);
    EXPECT_NEAR(points[1].pH, 8.7295, 0.002);
}

// In 0.6 M NaCl the ionic strength is about 0.6 mol/L from the start (the sample's NaCl,
// diluted by the titrant, falls to 0.3 M at 50 mL, where 0.033 M NaOH and 0.033 M acetate add
// to it): beyond Davies' range, so the results carry one warning; ideal activities none.
TEST_F(AceticTitration, DaviesBeyondItsRangeIsWarnedOf) {
    request.setup.sample.strongBase = 0.6;
    request.setup.sample.strongAcid = 0.6;
    EXPECT_TRUE(computeTitration(request).warnings.empty());
    request.setup.sample.activity = ActivityModel::Davies;
    const TitrationResults results = computeTitration(request);
    ASSERT_EQ(results.warnings.size(), 1u);
    EXPECT_NE(results.warnings[0].find("ionic strength, 0.6"), std::string::npos)
        << results.warnings[0];
}

// The buffer capacity and the log concentration diagram share the charts' pH axis, 0 to 14
// by 0.02, whatever the sample's pKw: a pKw of 13 or 15 neither leaves the axis's end blank
// nor draws beyond it.
TEST_F(AceticTitration, BufferAndDiagramSpanTheChartsAxisWhateverPkw) {
    for (const double pKw : {13.0, 15.0}) {
        request.setup.sample.pKw = pKw;
        const TitrationResults results = computeTitration(request);
        ASSERT_EQ(results.buffer.size(), 701u) << pKw;
        EXPECT_EQ(results.buffer.front().pH, 0.0) << pKw;
        EXPECT_EQ(results.buffer.back().pH, 14.0) << pKw;
        ASSERT_EQ(results.diagram.hydrogen.pHs.size(), 701u) << pKw;
        EXPECT_EQ(results.diagram.hydrogen.pHs.back(), 14.0) << pKw;
    }
}

TEST_F(AceticTitration, BufferCapacityIsTheSamplesOverPhZeroToFourteen) {
    const TitrationResults results = computeTitration(request);
    ASSERT_EQ(results.buffer.size(), 701u); // 14 / 0.02 + 1
    EXPECT_EQ(results.buffer.front().pH, 0.0);
    EXPECT_EQ(results.buffer.back().pH, 14.0);
    // At pH = pKa half the acid is dissociated: beta = ln 10 (h + Kw/h + C / 4)
    // = 2.302585 x (1.7378e-5 + 5.75e-10 + 0.025) = 0.0576046 mol/L per pH.
    const BufferPoint& atPka = results.buffer[238]; // 238 x 0.02 = 4.76
    EXPECT_NEAR(atPka.pH, 4.76, 1e-12);
    EXPECT_NEAR(atPka.capacity, 0.0576046, 1e-6);
}

TEST_F(AceticTitration, TableReadsBackToTheCurve) {
    const TitrationResults results = computeTitration(request);
    std::istringstream lines(curveCsv(results));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "V (mL),pH,dpH/dV,acetic A-,acetic HA");
    for (const CurveRow& row : results.curve) {
        ASSERT_TRUE(std::getline(lines, line));
        std::vector<double> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) {
            double value = 0;
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
            ASSERT_TRUE(ec == std::errc{} && end == cell.data() + cell.size()) << cell;
            cells.push_back(value);
        }
        // Every number reads back as exactly the value computed.
        EXPECT_EQ(cells, (std::vector<double>{row.point.volume, row.point.pH, row.point.slope,
                                              row.fractions[0][0], row.fractions[0][1]}));
    }
    EXPECT_FALSE(std::getline(lines, line));
}

} // namespace
} // namespace corvane
