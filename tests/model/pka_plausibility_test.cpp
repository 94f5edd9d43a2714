// SPDX-License-Identifier: GPL-3.0-or-later
// The one check of typed pKa values that the calculator and the titration window both make.

#include "model/pka_plausibility.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct PkaCase {
    const char* what;
    std::vector<double> pks;
    std::vector<std::string> notes;
};

TEST(UnusualPkaNotes, NameValuesOutOfOrderOrOutsideTheUsualRange) {
    const std::string order = "the pKa values are not in ascending order, pKa1 the most acidic";
    const PkaCase cases[] = {
        {"none at all", {}, {}},
        {"acetic acid", {4.76}, {}},
        {"phosphoric acid", {2.15, 7.2, 12.35}, {}},
        {"the ends of the range", {-2, 16}, {}},
        {"equal values are in order", {5, 5}, {}},
        // "4,76" read with the comma as the list separator.
        {"a decimal comma", {4, 76}, {"76.0 lies outside the usual -2.0 ... 16.0"}},
        {"a decimal comma in the second value",
         {2.15, 7, 20},
         {"20.0 lies outside the usual -2.0 ... 16.0"}},
        {"out of order", {9.25, 4.76}, {order}},
        {"both, each value once",
         {76, -5, 76},
         {order, "76.0,-5.0 lie outside the usual -2.0 ... 16.0"}},
        {"just beyond", {-2.01, 16.01}, {"-2.01,16.01 lie outside the usual -2.0 ... 16.0"}},
    };
    for (const PkaCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unusualPkaNotes(c.pks), c.notes);
    }
}

TEST(UnusualPkaNotes, ANanIsOutsideTheUsualRange) {
    const std::vector<double> pks{std::nan("")};
    ASSERT_EQ(unusualPkaNotes(pks).size(), 1u);
    EXPECT_NE(unusualPkaNotes(pks)[0].find("outside the usual"), std::string::npos);
}

} // namespace
} // namespace corvane
