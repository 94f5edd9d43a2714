// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/curve_table.h"

#include <gtest/gtest.h>
#include <vector>

namespace corvane {
namespace {

struct TableCase {
    const char* name;
    std::vector<CurveData> curves;
    char separator;
    const char* table;
};

class CurveTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(CurveTableTest, LaysOutTheCurves) {
    const TableCase& c = GetParam();
    EXPECT_EQ(curveTable(c.curves, c.separator), c.table);
}

// The number texts are the shortest that read back exactly: 0.1 + 0.2 is the double just
// above 0.3, 0.30000000000000004; 1e-20 and 1e+16 are past the positional range.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveTableTest,
    ::testing::Values(
        TableCase{"NoCurves", {}, ',', "pH\n"},
        TableCase{"OneCurve",
                  {{"A", {0.0, 0.1 + 0.2, 14.0}, {1e-20, 0.5, 1.0}}},
                  ',',
                  "pH,A\n0.0,1e-20\n0.30000000000000004,0.5\n14.0,1.0\n"},
        TableCase{"RepeatedLabelsKeepEveryColumn",
                  {{"A", {1.0, 2.0}, {0.25, 0.75}},
                   {"H1A", {1.0, 2.0}, {0.75, 0.25}},
                   {"A", {1.0, 2.0}, {0.25, 0.75}}},
                  ',',
                  "pH,A,H1A,A\n1.0,0.25,0.75,0.25\n2.0,0.75,0.25,0.75\n"},
        TableCase{"TabSeparated",
                  {{"A", {7.0}, {1e+16}}, {"H1A", {7.0}, {-0.0}}},
                  '\t',
                  "pH\tA\tH1A\n7.0\t1e+16\t-0.0\n"},
        TableCase{"RowsOfEveryPhInOrderWithEmptyCellsWhereACurveHasNone",
                  {{"A", {2.0, 1.0}, {0.5, 0.25}}, {"B", {3.0, 2.0}, {0.125, 0.0625}}},
                  ',',
                  "pH,A,B\n1.0,0.25,\n2.0,0.5,0.0625\n3.0,,0.125\n"},
        TableCase{"LabelsThatHoldTheSeparatorOrQuotesAreQuoted",
                  {{"a,b", {1.0}, {0.5}}, {"say \"x\"", {1.0}, {0.5}}, {"tab\tin", {1.0}, {0.5}}},
                  ',',
                  "pH,\"a,b\",\"say \"\"x\"\"\",tab\tin\n1.0,0.5,0.5,0.5\n"},
        TableCase{"ATabInALabelIsQuotedWhenTabsSeparate",
                  {{"tab\tin", {1.0}, {0.5}}, {"a,b", {1.0}, {0.5}}},
                  '\t',
                  "pH\t\"tab\tin\"\ta,b\n1.0\t0.5\t0.5\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
