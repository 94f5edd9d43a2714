// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/failure.h"
#include "model/results_block.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

Dato_pH row(double ph, std::initializer_list<double> fractions) {
    Dato_pH r(ph);
    for (double f : fractions) {
        r.setData(f);
    }
    return r;
}

TEST(DatoPH, CountsWhatItHolds) {
    Dato_pH r(4.76);
    EXPECT_EQ(r.i(), 0u);
    EXPECT_EQ(r.text(), "4.76\t");
    r.setData(0.5);
    r.setData(0.5);
    EXPECT_EQ(r.i(), 2u);
    EXPECT_EQ(r.data(), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(r.text(), "4.76\t5.000E-01\t\t5.000E-01\t\t");
}

TEST(ResultsBlock, HeaderNamesEveryColumnThenOneLinePerRow) {
    const std::vector rows{row(4.76, {0.5, 0.5})};
    EXPECT_EQ(resultsBlock(rows), "pH\tf0\t\tf1\t\t\n4.76\t5.000E-01\t\t5.000E-01\t\t\n");

    const std::vector single{row(7, {1.0})};
    EXPECT_EQ(resultsBlock(single), "pH\tf0\t\t\n7.0\t1.000E+00\t\t\n");

    const std::vector four{row(1, {0, 0, 0, 1}), row(2, {0, 0, 0.5, 0.5})};
    EXPECT_EQ(resultsBlock(four), "pH\tf0\t\tf1\t\tf2\t\tf3\t\t\n"
                                  "1.0\t0.000E+00\t\t0.000E+00\t\t0.000E+00\t\t1.000E+00\t\t\n"
                                  "2.0\t0.000E+00\t\t0.000E+00\t\t5.000E-01\t\t5.000E-01\t\t\n");
}

TEST(ResultsBlock, HeaderAndRowTextStandAlone) {
    EXPECT_EQ(resultsHeader(0), "pH\t\n");
    EXPECT_EQ(resultsHeader(3), "pH\tf0\t\tf1\t\tf2\t\t\n");
    std::string row = "x";
    const std::vector<double> fractions{0.25, 0.75};
    appendRowText(row, 2.675, fractions);
    // 2.675 x 100 is exactly 267.5 in doubles; ties to even give 268 hundredths.
    EXPECT_EQ(row, "x2.68\t2.500E-01\t\t7.500E-01\t\t");
}

TEST(ResultsBlock, NoRowsIsAnEmptyGridFailure) {
    try {
        resultsBlock({});
        FAIL() << "expected a failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::EmptyGrid);
    }
}

} // namespace
} // namespace corvane
