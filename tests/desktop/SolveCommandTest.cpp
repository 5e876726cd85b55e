// `klondike --solve`: one line per deal in seed order and the summary of a range.
#include "desktop/SolveCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Runs the command with an anonymous temporary file as its output and returns all it wrote. The
// rewind is needed because writing leaves the position at the end.
std::string run(const desktop::Options& options) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(desktop::runSolve(options, out), 0);
    std::rewind(out);
    std::string text;
    char buffer[256];
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        text += buffer;
    }
    std::fclose(out);
    return text;
}

TEST(SolveCommandTest, PrintsTheAnswerOfTheSeedsDeal) {
    desktop::Options options;
    options.solve = true;
    options.seed = 1;
    const std::string text = run(options);
    // The whole text must match, so this one line is the entire output, and a winnable deal must
    // report at least one move.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(solve: winnable moves=[1-9]\d* states=\d+ time=\d+\.\d{4}\n)")))
        << text;
}

TEST(SolveCommandTest, ARangeGivesALinePerSeedInOrderAndASummary) {
    desktop::Options options;
    options.solve = true;
    // Both ends belong to the range: 3 to 6 gives four lines and "seeds=4" in the summary.
    options.seedRange = std::make_pair(3u, 6u);
    std::istringstream lines(run(options));
    std::string line;
    const std::regex answer(
        R"(solve: (winnable|unwinnable|undecided) moves=\d+ states=\d+ time=\d+\.\d{4} seed=(\d+))");
    for (unsigned seed = 3; seed <= 6; ++seed) {
        ASSERT_TRUE(std::getline(lines, line));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, answer)) << line;
        EXPECT_EQ(match[2].str(), std::to_string(seed));
    }
    ASSERT_TRUE(std::getline(lines, line));
    // Reading by line drops the newline, so this pattern has none.
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(summary: seeds=4 draw3=0 winnable=\d+\.\d\d% unwinnable=\d+\.\d\d% )"
                         R"(undecided=\d+\.\d\d% median=\d+\.\d{4} p99=\d+\.\d{4})")))
        << line;
}

} // namespace
