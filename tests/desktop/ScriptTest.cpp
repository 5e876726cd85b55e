/*
 * Checks how script text and script files turn into a list of commands, and how bad input is
 * refused. Well-formed text is parsed once and the results are compared with a table of kinds and
 * line numbers, then argument by argument. Malformed text runs through a parameterized suite that
 * looks at how the error starts and what it mentions. The last test loads real files from a
 * scratch directory named after the process.
 */
#include "desktop/Script.h"

#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using desktop::Script;
using desktop::ScriptCommand;
using Kind = desktop::ScriptCommand::Kind;

TEST(ScriptTest, ReadsEveryCommandWithItsLineSkippingCommentsAndBlanks) {
    const char* text = "# a game, played by hand\n"
                       "\n"
                       "tap 100 200\n"
                       "  drag 10 20.5 300 400   # default frames\n"
                       "drag 1 2 3 4 25\r\n"
                       "wait 0\n"
                       "wait 90\n"
                       "\tscreenshot shots/one#1.png\n"
                       "resize 480 800\n"
                       "background\n"
                       "foreground\n"
                       "hint\n"
                       "quit";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(Script::parse(text, commands, error)) << error;
    // Must stop the test on a mismatch: the loop below indexes the 11 expected entries by the
    // number of commands, and later checks read fixed positions.
    ASSERT_EQ(commands.size(), 11u);

    struct Expected {
        Kind kind;
        int line;
    };
    const Expected expected[] = {{Kind::Tap, 3},    {Kind::Drag, 4},        {Kind::Drag, 5},
                                 {Kind::Wait, 6},   {Kind::Wait, 7},        {Kind::Screenshot, 8},
                                 {Kind::Resize, 9}, {Kind::Background, 10}, {Kind::Foreground, 11},
                                 {Kind::Hint, 12},  {Kind::Quit, 13}};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].kind, expected[i].kind) << "command " << i;
        EXPECT_EQ(commands[i].line, expected[i].line) << "command " << i;
    }
    EXPECT_EQ(commands[0].x1, 100);
    EXPECT_EQ(commands[0].y1, 200);
    EXPECT_EQ(commands[1].y1, 20.5f);
    EXPECT_EQ(commands[1].x2, 300);
    EXPECT_EQ(commands[1].y2, 400);
    EXPECT_EQ(commands[1].frames, Script::kDefaultDragFrames);
    EXPECT_EQ(commands[2].frames, 25);
    // Zero frames is valid for a wait, while a drag of 0 frames is refused in the table below.
    EXPECT_EQ(commands[3].frames, 0);
    EXPECT_EQ(commands[4].frames, 90);
    // A '#' inside a word is part of it.
    EXPECT_EQ(commands[5].file, "shots/one#1.png");
    EXPECT_EQ(commands[6].width, 480);
    EXPECT_EQ(commands[6].height, 800);
}

TEST(ScriptTest, AnEmptyScriptIsFine) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(Script::parse("", commands, error));
    EXPECT_TRUE(Script::parse("\n# nothing\n   \n", commands, error));
    EXPECT_TRUE(commands.empty());
}

struct BadScript {
    const char* text;
    const char* reported; // the start of the error
    // Found anywhere in the error: the offending word in its quotes, or words for what is missing
    // or out of range.
    const char* mentions;
};

class BadScriptTest : public testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, NamesTheFirstBadLineAndRunsNothing) {
    std::vector<ScriptCommand> commands(1); // a failed parse leaves no commands behind
    std::string error;
    EXPECT_FALSE(Script::parse(GetParam().text, commands, error));
    EXPECT_TRUE(commands.empty());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(error.rfind(GetParam().reported, 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScriptTest,
    testing::Values(
        BadScript{"tapp 1 2", "script:1: ", "\"tapp\""},
        BadScript{"TAP 1 2", "script:1: ", "\"TAP\""}, BadScript{"tap 1", "script:1: ", "X Y"},
        BadScript{"tap 1 2 3", "script:1: ", "3 arguments"},
        BadScript{"tap -1 2", "script:1: ", "\"-1\""}, BadScript{"tap x 2", "script:1: ", "\"x\""},
        BadScript{"tap 1 nan", "script:1: ", "\"nan\""},
        BadScript{"tap 1 16385", "script:1: ", "\"16385\""},
        BadScript{"tap 1 2px", "script:1: ", "\"2px\""},
        BadScript{"drag 1 2 3", "script:1: ", "X1 Y1 X2 Y2"},
        BadScript{"drag 1 2 3 4 0", "script:1: ", "\"0\""},
        BadScript{"drag 1 2 3 4 2.5", "script:1: ", "\"2.5\""},
        BadScript{"wait", "script:1: ", "FRAMES"}, BadScript{"wait -3", "script:1: ", "\"-3\""},
        BadScript{"wait 99999999999", "script:1: ", "frame count"},
        BadScript{"screenshot", "script:1: ", "FILE"},
        BadScript{"screenshot a b", "script:1: ", "2 arguments"},
        BadScript{"resize 0 100", "script:1: ", "width"},
        BadScript{"resize 100 17000", "script:1: ", "height"},
        BadScript{"background now", "script:1: ", "no arguments"},
        // The first bad line is reported, however many good ones come before.
        BadScript{"# header\n\ntap 1 2\nwait 5\r\nquit 1\nbogus", "script:5: ", "quit"}),
    [](const testing::TestParamInfo<BadScript>& info) {
        // GoogleTest wants unique names made of letters, digits and underscores, so the raw script
        // text cannot serve as one.
        return test_support::caseName(info.index, info.param.text);
    });

class ScriptFileTest : public testing::Test {
protected:
    // Runs after a failed assertion too, and removing a directory that was never made is no error.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("desktop_script_test_" + std::to_string(::getpid()));
};

TEST_F(ScriptFileTest, AFileIsReadWholeAndAMissingOneIsAnError) {
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir / "play.txt") << "wait 3\nquit\n";
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(Script::load((dir / "play.txt").string(), commands, error)) << error;
    EXPECT_EQ(commands.size(), 2u);

    // The vector still holds the two commands loaded above, so finding it empty afterwards shows
    // that a failed load clears it.
    EXPECT_FALSE(Script::load((dir / "missing.txt").string(), commands, error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    EXPECT_TRUE(commands.empty());
    // A directory is not a script, even though it opens.
    EXPECT_FALSE(Script::load(dir.string(), commands, error));
}

} // namespace
