// SPDX-License-Identifier: GPL-3.0-or-later
// `corvane --help`, `--version` and a command line it cannot use are answered before any
// window: the program runs here with no display at all, so an attempt to open one would end
// it with Qt's abort instead of the expected exit code.

#include "spawned_process.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvane {
namespace {

testing::ProcessRun runWithoutDisplay(const std::vector<std::string>& args,
                                      const std::string& outputPath = {}) {
    return testing::runProcess(CORVANE_PROGRAM, args,
                               {outputPath, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
};

class Help : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Help, GoesToTheStandardOutputAndSucceeds) {
    const auto run = runWithoutDisplay(GetParam().args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(startsWith(run.out, "Usage: corvane [options]\n")) << run.out;
    EXPECT_NE(run.out.find("-v, --version"), std::string::npos) << run.out;
    // Qt's own options are accepted, not advertised.
    EXPECT_EQ(run.out.find("platform"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, Help,
    ::testing::Values(AnswerCase{"Long", {"--help"}}, AnswerCase{"Short", {"-h"}},
                      AnswerCase{"AfterAQtOptionWithItsValue",
                                 {"-platform", "offscreen", "--help"}},
                      AnswerCase{"AfterAQtOptionWithEquals", {"-style=Fusion", "-h"}},
                      AnswerCase{"BeforeVersion", {"--help", "--version"}}),
    [](const auto& info) { return std::string(info.param.name); });

class Version : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Version, NamesTheProgramAndItsVersion) {
    const auto run = runWithoutDisplay(GetParam().args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "corvane " CORVANE_VERSION "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, Version,
    ::testing::Values(AnswerCase{"Long", {"--version"}}, AnswerCase{"Short", {"-v"}},
                      AnswerCase{"AfterQtOptions", {"-reverse", "-style", "Fusion", "-v"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message; // the first line of the report
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndAUsageMessage) {
    const auto run = runWithoutDisplay(GetParam().args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().message +
                           "\nUsage: corvane [options]\nRun 'corvane --help' for the options.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        UsageCase{"UnknownLongOption", {"--colour"}, "corvane: Unknown option 'colour'."},
        UsageCase{"UnknownShortOption", {"-x"}, "corvane: Unknown option 'x'."},
        // Even beside a request for help, which would otherwise hide the mistake.
        UsageCase{"UnknownBesideHelp", {"--help", "--colour"}, "corvane: Unknown option 'colour'."},
        UsageCase{
            "AWordThatIsNoOption", {"results.txt"}, "corvane: unexpected argument 'results.txt'."},
        UsageCase{
            "QtOptionWithoutItsValue", {"-platform"}, "corvane: Missing value after '-platform'."},
        UsageCase{
            "ValueForAFlag", {"--version=2"}, "corvane: Unexpected value after '--version'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpOutput, FailsWhenItCannotBeWritten) {
    const auto run = runWithoutDisplay({"--help"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1) << run.err;
}

} // namespace
} // namespace corvane
