// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/embedded_acids_csv.h"
#include "data/embedded_substances_csv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace corvane {
namespace {

std::string fileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program carries the tables as text built from acids.csv and substances.csv; a build
// that embedded a stale or altered copy would give other values than the file a reader
// checks.
TEST(EmbeddedTables, AreTheDataFilesByteForByte) {
    const std::string acids = fileText(CORVANE_ACIDS_CSV_PATH);
    ASSERT_FALSE(acids.empty()) << "cannot read " << CORVANE_ACIDS_CSV_PATH;
    EXPECT_EQ(embeddedAcidsCsv(), acids);
    const std::string substances = fileText(CORVANE_SUBSTANCES_CSV_PATH);
    ASSERT_FALSE(substances.empty()) << "cannot read " << CORVANE_SUBSTANCES_CSV_PATH;
    EXPECT_EQ(embeddedSubstancesCsv(), substances);
}

} // namespace
} // namespace corvane
