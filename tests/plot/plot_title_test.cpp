// SPDX-License-Identifier: GPL-3.0-or-later
#include "non_finite.h"
#include "plot/plot_title.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct TitleCase {
    std::vector<double> pks;
    std::string title;
};

class PlotTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(PlotTitleTest, ListsEveryPkaInShortestTextEachEndedByTabAndSpace) {
    EXPECT_EQ(plotTitle(GetParam().pks), GetParam().title);
}

using test::inf;

INSTANTIATE_TEST_SUITE_P(
    Titles, PlotTitleTest,
    ::testing::Values(TitleCase{{}, ""}, TitleCase{{4.76}, "pk1: 4.76\t "},
                      TitleCase{{2.15, 7.2}, "pk1: 2.15\t pk2: 7.2\t "},
                      TitleCase{{2.15, 7.20, 12.35}, "pk1: 2.15\t pk2: 7.2\t pk3: 12.35\t "},
                      // Whole numbers keep a digit after the point; tiny and huge values
                      // switch to the exponent form.
                      TitleCase{{10, 0.0001, 1e-05, 1e16},
                                "pk1: 10.0\t pk2: 0.0001\t pk3: 1e-05\t pk4: 1e+16\t "},
                      TitleCase{{-1.5, -0.0}, "pk1: -1.5\t pk2: -0.0\t "},
                      TitleCase{{inf, -inf, std::numeric_limits<double>::quiet_NaN()},
                                "pk1: inf\t pk2: -inf\t pk3: nan\t "},
                      // The unrounded value: no two-decimal rounding as in the pH column.
                      TitleCase{{2.675, 0.1 + 0.2}, "pk1: 2.675\t pk2: 0.30000000000000004\t "}));

// A title bar draws a tab as an arrow glyph ("pk1: 4.76⇥"): the title it is given has spaces
// there, and the same words.
TEST(ShownTitle, HasTheWordsWithSpacesForTabs) {
    EXPECT_EQ(shownTitle(plotTitle(std::vector{4.76})), "pk1: 4.76");
    EXPECT_EQ(shownTitle(plotTitle(std::vector{2.15, 7.2, 12.35})),
              "pk1: 2.15  pk2: 7.2  pk3: 12.35");
    EXPECT_EQ(shownTitle(""), "");
    EXPECT_EQ(shownTitle("\t \t"), "");
}

} // namespace
} // namespace corvane
