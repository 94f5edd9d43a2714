// SPDX-License-Identifier: GPL-3.0-or-later
// An option's description stays apart from its name in the help: two spaces at least, or the
// next line. help2man splits option lines there when it makes the manual pages, and so does
// a reader's eye.

#include "cli/help_formatter.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace corvane {
namespace {

constexpr std::size_t column = 30; // where descriptions start

struct LayoutCase {
    const char* name;
    std::size_t optionLength; // of "--xxx", before CLI11's indent of two
    std::string expectedLine; // the help's lines for the option, "OPTION" standing for it
};

class OptionLines : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OptionLines, KeepTheDescriptionApart) {
    CLI::App app("test", "test");
    auto formatter = std::make_shared<cli::HelpFormatter>();
    formatter->column_width(column);
    app.formatter(formatter);
    const std::string option = "--" + std::string(GetParam().optionLength - 2, 'x');
    app.add_flag(option)->description("the description");

    std::string expected = GetParam().expectedLine;
    expected.replace(expected.find("OPTION"), 6, option);
    EXPECT_NE(app.help().find(expected), std::string::npos) << app.help();
}

const std::string below(column, ' ');

// Indented by two, the option ends at column 2 + length; the description starts at 30.
INSTANTIATE_TEST_SUITE_P(
    Lengths, OptionLines,
    ::testing::Values(LayoutCase{"EndsThreeShort", 25, "  OPTION   the description\n"},
                      LayoutCase{"EndsTwoShort", 26, "  OPTION  the description\n"},
                      // CLI11 alone would leave one space here.
                      LayoutCase{"EndsOneShort", 27, "  OPTION\n" + below + "the description\n"},
                      LayoutCase{"ReachesTheColumn", 28,
                                 "  OPTION\n" + below + "the description\n"},
                      LayoutCase{"GoesPastIt", 40, "  OPTION\n" + below + "the description\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvane
