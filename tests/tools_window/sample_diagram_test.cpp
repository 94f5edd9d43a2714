// SPDX-License-Identifier: GPL-3.0-or-later
// The sample's logarithmic concentration diagram as the titration window draws it, without
// the window, against hand calculations.

#include "form/sample_diagram.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

Solution solutionOf(std::vector<AcidComponent> acids) {
    Solution s;
    s.acids = std::move(acids);
    return s;
}

// 0.1 M acetic acid over pH 0 ... 14 by 0.02 (701 points): at pH 4.76 (point 238) both
// species are log 0.05 = -1.30103; its own pH solves h^2 + Ka h - Ka C = 0.
TEST(SampleDiagram, OfAceticAcid) {
    const std::vector<std::string> names{"acetic"};
    const SampleDiagram diagram = sampleDiagram(solutionOf({{{4.76}, 0, 0.1}}), names);
    ASSERT_EQ(diagram.species.size(), 2u);
    EXPECT_EQ(diagram.species[0].label, "A-");
    EXPECT_EQ(diagram.species[1].label, "HA");
    EXPECT_EQ(diagram.hydrogen.label, "H⁺");
    EXPECT_EQ(diagram.hydroxide.label, "OH⁻");
    for (const DiagramLine* line :
         {&diagram.species[0], &diagram.species[1], &diagram.hydrogen, &diagram.hydroxide}) {
        ASSERT_EQ(line->pHs.size(), 701u) << line->label;
        ASSERT_EQ(line->values.size(), 701u) << line->label;
        EXPECT_EQ(line->pHs.front(), 0.0);
        EXPECT_EQ(line->pHs.back(), 14.0);
    }
    EXPECT_NEAR(diagram.species[0].pHs[238], 4.76, 1e-12);
    EXPECT_NEAR(diagram.species[0].values[238], -1.30103, 1e-5);
    EXPECT_NEAR(diagram.species[1].values[238], -1.30103, 1e-5);
    EXPECT_NEAR(diagram.hydroxide.values[238], -9.24, 1e-12);

    const double ka = std::pow(10.0, -4.76);
    const double h = (-ka + std::sqrt(ka * ka + 4 * ka * 0.1)) / 2;
    EXPECT_NEAR(diagram.pH, -std::log10(h), 1e-7);
    EXPECT_NEAR(diagram.logHydrogen, std::log10(h), 1e-7);
    EXPECT_EQ(diagram.highestLogConcentration, -1.0);
    ASSERT_EQ(diagram.systemPoints.size(), 1u);
    EXPECT_EQ(diagram.systemPoints[0].pH, 4.76);
}

// With more than one acid each species carries its acid's name, "acid K" where none is given;
// ammonium (charge +1) is HA+ and A, acetic acid HA and A-.
TEST(SampleDiagram, NamesTheAcidsOfAMixture) {
    const std::vector<std::string> names{"acetic"};
    const SampleDiagram diagram =
        sampleDiagram(solutionOf({{{4.76}, 0, 0.1}, {{9.25}, 1, 0.5}}), names);
    std::vector<std::string> labels;
    for (const DiagramLine& line : diagram.species) {
        labels.push_back(line.label);
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{"acetic A-", "acetic HA", "acid 2 A", "acid 2 HA+"}));
    EXPECT_NEAR(diagram.highestLogConcentration, std::log10(0.5), 1e-15);
}

// pKa 140 and 150 at 1e-20 M: A2- is 10^(2 pH - 290) of 1e-20 M while pH < 140, below the
// smallest normal double (log -307.65) below pH 1.17: those points are left out, the line
// starts after them.
TEST(SampleDiagram, LeavesAGapWhereAConcentrationUnderflows) {
    const SampleDiagram diagram = sampleDiagram(solutionOf({{{140, 150}, 0, 1e-20}}), {});
    const DiagramLine& deprotonated = diagram.species[0];
    ASSERT_FALSE(deprotonated.pHs.empty());
    EXPECT_GT(deprotonated.pHs.front(), 1.0);
    EXPECT_LT(deprotonated.pHs.front(), 2.0);
    EXPECT_EQ(deprotonated.pHs.size(), deprotonated.values.size());
    for (double value : deprotonated.values) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_EQ(diagram.species[2].pHs.size(), 701u);
}

} // namespace
} // namespace corvane
