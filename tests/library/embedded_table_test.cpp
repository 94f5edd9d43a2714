// SPDX-License-Identifier: GPL-3.0-or-later
#include "embedded_acids_csv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace corvane {
namespace {

// The program carries the table as text built from acids.csv; a build that embedded a stale
// or altered copy would give other values than the file a reader checks.
TEST(EmbeddedAcidsCsv, IsTheDataFileByteForByte) {
    std::ifstream file(CORVANE_ACIDS_CSV_PATH, std::ios::binary);
    ASSERT_TRUE(file) << "cannot open " << CORVANE_ACIDS_CSV_PATH;
    const std::string onDisk{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
    ASSERT_FALSE(onDisk.empty());
    EXPECT_EQ(embeddedAcidsCsv(), onDisk);
}

} // namespace
} // namespace corvane
